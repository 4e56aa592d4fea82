#pragma once

#include "ui/editor/video_canvas_layout.h"
#include "video/video_controller.h"

#include <QWidget>

#include <functional>
#include <optional>

struct Animation;
class ClockTween;
class QVariantAnimation;

// The transparent layer over the video's picture. It paints the three circles, the skip badge
// and the play/pause flash, with their fades, and reports every press and movement of the mouse
// over the canvas. It decides nothing: the canvas hands it what to show.
class VideoCanvasOverlay final : public QWidget {
    Q_OBJECT
public:
    using Badge = VideoController::SeekFeedback;

    // What the layer shows, compared before anything is touched.
    struct Look {
        bool circles = false;
        // The circle under the pointer; video lights none.
        VideoCanvasLayout::Hover lit = VideoCanvasLayout::Hover::video;
        QString backSymbol;
        QString forwardSymbol;
        QString playSymbol;
        std::optional<Badge> badge;
        // The flash's symbol while it shows.
        std::optional<QString> flash;

        bool operator==(const Look&) const = default;
    };

    // A press of the left button, each press of a double click on its own.
    std::function<void(QPointF)> onClick;
    // The pointer moved or came in (the point), or left (none).
    std::function<void(std::optional<QPointF>)> onMove;

    explicit VideoCanvasOverlay(QWidget* parent);

    const Look& look() const { return m_look; }
    void setLook(const Look& look);
    // The skip badge's symbol bounces each time its seconds change: its scale now, 1 at rest.
    double badgeSymbolScale() const;
    // How far the badge's number has rolled from its former seconds to the new, 0 to 1.
    double badgeNumberChange() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // One number of the drawing that moves to its targets over time.
    class Tween {
    public:
        Tween(QWidget* owner, double value);
        double value() const { return m_value; }
        void moveTo(double target, const Animation& motion);
        void jumpTo(double target);

    private:
        QVariantAnimation* m_animation;
        double m_value;
    };

    void followBadge(const std::optional<Badge>& badge);
    void followLit(VideoCanvasLayout::Hover lit, bool animated);
    void paintCircles(QPainter& painter, const VideoCanvasLayout& layout);
    void paintBadge(QPainter& painter, const VideoCanvasLayout& layout, const Badge& badge,
                    double progress, bool current);
    void paintNumber(QPainter& painter, const QRectF& place, int seconds, bool current) const;
    void paintFlash(QPainter& painter, const VideoCanvasLayout& layout);

    Look m_look;
    Tween m_circles{this, 0};
    Tween m_backLit{this, 0};
    Tween m_playLit{this, 0};
    Tween m_forwardLit{this, 0};
    // The badge shown, and the one before it while it goes.
    std::optional<Badge> m_badge;
    Tween m_badgeShown{this, 0};
    std::optional<Badge> m_leavingBadge;
    Tween m_badgeLeaving{this, 0};
    // The seconds a growing badge showed before, while its number rolls to the new ones.
    int m_formerSeconds = 0;
    ClockTween* m_bounce;
    ClockTween* m_numberChange;
    QString m_flashSymbol;
    Tween m_flash{this, 0};
};
