#pragma once

#include "media/frame_workers.h"
#include "platform/coalescer.h"
#include "ui/editor/playback_bar_layout.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class PlaybackBubble;
class QVariantAnimation;
class VideoController;
class VideoFrames;

// The scrubber of the open video: a thin bar that shows how far the playhead has come, moves it
// wherever it is clicked or dragged, and, while the pointer is over it, shows a bubble with the
// video's frame and time at that place. A frame comes from the cache or, at once, from the small
// frames already made; a sharp one is asked for only once the pointer rests.
//
// It keeps only pointer and preview state; the playhead, scrubbing and the frames belong to the
// controller and its frames. It redraws once per burst of the controller's changes, and only
// when what it shows differs.
class PlaybackBar final : public QWidget {
    Q_OBJECT
public:
    // How long the pointer must rest before a sharp frame is made.
    static constexpr std::chrono::milliseconds restBeforeSharp{40};
    // A drag released this close above or below the bar leaves the bubble for the pointer.
    static constexpr double keepBubbleMargin = 4;
    // The accessibility adjustments move the playhead this far.
    static constexpr double accessibleStep = 5;

    // The bubble goes onto the stage, the widget the bar sits in, so it may rise past the bar.
    PlaybackBar(VideoController& video, VideoFrames& frames, QWidget* stage,
                QWidget* parent = nullptr);
    ~PlaybackBar() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::optional<double> hoverX() const { return m_hoverX; }
    bool isDragging() const { return m_dragging; }
    const PlaybackBubble& bubble() const { return *m_bubble; }
    // The playhead as the accessibility value reads it, and its adjustment.
    QString playheadText() const;
    void stepPlayhead(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // What the bar and its bubble show, compared before anything is touched.
    struct Look {
        int width = 0;
        double progress = 0;
        std::optional<double> hoverX;
        bool dragging = false;
        double active = 0;
        qint64 preview = 0;
        QString time;

        bool operator==(const Look&) const = default;
    };

    void refresh();
    Look look() const;
    PlaybackBarLayout::Input layoutInput() const;
    void placeBubble(const PlaybackBarLayout& layout);
    double clampedX(double x) const;
    double timeAt(double x) const;
    void hover(QPointF at);
    void scrub(QPointF at);
    void endScrub(QPointF at);
    void cancelScrub();
    void leave();
    void showPreview(double seconds);
    void cancelPreview();
    void setPreview(std::optional<QImage> image);
    void animateActive();

    VideoController& m_video;
    VideoFrames& m_frames;
    QPointer<QWidget> m_stage;
    QPointer<PlaybackBubble> m_bubble;
    std::optional<double> m_hoverX;
    bool m_dragging = false;
    std::optional<QImage> m_preview;
    std::optional<FrameJob> m_previewJob;
    // The rest before a sharp frame; a new one replaces (and so cancels) the one before.
    std::unique_ptr<QObject> m_rest;
    double m_active = 0;
    QVariantAnimation* m_activeAnimation;
    std::optional<Look> m_shown;
    Coalescer m_refresh{[this] { refresh(); }};
};
