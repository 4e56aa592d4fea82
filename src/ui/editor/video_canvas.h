#pragma once

#include "platform/clock.h"
#include "platform/coalescer.h"
#include "ui/editor/video_canvas_layout.h"
#include "ui/editor/video_canvas_overlay.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class EmptyState;
class GalleryModel;
class VideoController;

// The picture area of the open video: the picture on the viewer's background, or a placeholder
// when the video can't play, and over it the layer that takes the mouse. Moving the pointer shows
// three circles across the middle (skip back, play, skip forward) with the one under the pointer
// lit; they hide, and the pointer with them, a few seconds after the last movement, and at once
// when the pointer leaves. A click on a skip circle skips by the skip buttons' length; anywhere
// else it plays or pauses, with a flash when the circles are hidden. The controller's skip badge
// and flash show over the picture.
//
// It is made once and re-bound to each video, since the picture it holds is made once. It keeps
// only pointer state; playback belongs to the controller and the skip to the model.
class VideoCanvas final : public QWidget {
    Q_OBJECT
public:
    using Hover = VideoCanvasLayout::Hover;

    // How long after the last movement the circles and the pointer hide.
    static constexpr std::chrono::seconds idleTime{3};

    // The picture is placed inside the canvas and only shown or hidden by it.
    VideoCanvas(GalleryModel& model, QWidget* picture, QWidget* parent = nullptr);
    ~VideoCanvas() override;

    // None leaves only the background. Each video starts with the circles hidden.
    void setVideo(VideoController* video);
    VideoController* video() const { return m_video; }
    void setBackground(QColor background);

    std::optional<Hover> hover() const { return m_hover; }
    // The circles show while the pointer is over a video that can play and has moved lately.
    bool circlesShown() const;
    // Shown in place of the picture while the video can't play.
    const EmptyState& placeholder() const { return *m_placeholder; }
    const VideoCanvasOverlay& overlay() const { return *m_overlay; }
    // The accessibility texts: the file's name, and the playhead against the length.
    QString fileName() const;
    QString timeText() const;
    // Play or pause without a flash, as the accessibility action does.
    void togglePlay();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pointerMoved(QPointF at);
    void pointerLeft();
    void clicked(QPointF at);
    void startHideTimer();
    void hideTimerFired();
    void refresh();
    VideoCanvasOverlay::Look look() const;

    GalleryModel& m_model;
    QPointer<VideoController> m_video;
    QMetaObject::Connection m_videoChanged;
    QColor m_background = Qt::black;
    QWidget* m_picture;
    EmptyState* m_placeholder;
    VideoCanvasOverlay* m_overlay;
    std::optional<Hover> m_hover;
    bool m_showSkipButtons = false;
    Clock::TimePoint m_lastMove;
    // The one hide timer of a burst of movements; it ends with this object.
    std::unique_ptr<QObject> m_hideTimer;
    Coalescer m_refresh{[this] { refresh(); }};
};
