#pragma once

#include "ui/editor/track_scroll.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ClockTween;

// The thin bar under a zoomed-in timeline that shows which part of it is in view: dragging the
// thumb scrolls, a press beside it centres the thumb under the pointer. It shows on any scroll or
// zoom and when the pointer moves over the editor, and hides a moment after the last of them
// unless the pointer is on it or holds it; it fades out as the zoom falls back to 1. Its timer
// and its fades run on the application's Clock.
class OverviewBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 14;
    static constexpr double restHeight = 5;
    static constexpr double activeHeight = 8;
    static constexpr std::chrono::milliseconds hideAfter{1200};

    // scroll is called with the scroll for a drag of the thumb.
    explicit OverviewBar(std::function<void(double)> scroll, QWidget* parent = nullptr);
    ~OverviewBar() override;

    // The zoom and scroll it shows, over a track this wide.
    void follow(track_scroll::View view, double trackWidth);
    // Shows the bar and starts its time to hide again.
    void reveal();
    // The timeline is no longer zoomed in: the bar fades out and then hides.
    void withdraw();
    bool isShown() const { return m_shown; }
    bool isActive() const { return m_hovered || m_grab.has_value(); }
    // How much of the bar is drawn, 0 to 1, as it fades.
    double opacity() const;
    track_scroll::Thumb thumb() const { return m_thumb; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hideUnlessHeld();
    // Fades to shown while shown or held, else to hidden.
    void fade();
    void drag(double x);

    std::function<void(double)> m_scroll;
    track_scroll::View m_view;
    double m_trackWidth = 0;
    track_scroll::Thumb m_thumb;
    bool m_shown = false;
    bool m_hovered = false;
    std::optional<double> m_grab;
    bool m_withdrawing = false;
    ClockTween* m_opacity;
    // The pending hide; a new one replaces, and so cancels, the one before.
    std::unique_ptr<QObject> m_hideTimer;
};
