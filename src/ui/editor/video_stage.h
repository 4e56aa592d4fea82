#pragma once

#include "platform/coalescer.h"
#include "ui/editor/editor_services.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class GalleryModel;
class QFrame;
class ClockTween;
class VideoCanvas;
class VideoController;
class VideoFrames;
class VideoSurface;
class VideoTimeline;

// The whole area the viewer shows for the open video: the canvas with the picture, and the
// controls bar docked under it, or floating over its bottom while the window is full screen. Its
// own rule is the idle one: 3 s after the last pointer movement, play-state change or full-screen
// change, while the video plays and the pointer is not on the floating controls, the pointer
// hides until it moves, and in full screen the floating controls slide out too.
//
// It is made once, when the first video shows, and follows the model's open video from then on:
// the picture (with its drawing thread and mpv's render context) stays, while the bars and the
// video's frames are made for each video and dropped, at once, when the video is torn down. It
// keeps presentation state only.
class VideoStage final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds idleDelay{3};
    // The floating controls: at most this wide, this far from the sides and above the bottom.
    static constexpr int floatingMaxWidth = 980;
    static constexpr int floatingSide = 32;
    static constexpr int floatingBottom = 28;

    // Where the floating controls go in a stage of a size: the panel itself, and the area with
    // its margins over which the pointer counts as on the controls.
    struct FloatingFrame {
        QRect panel;
        QRect area;

        bool operator==(const FloatingFrame&) const = default;
    };
    static FloatingFrame floatingFrame(QSize stage, int panelHeight);

    VideoStage(GalleryModel& model, const EditorServices& services, QWidget* parent = nullptr);
    ~VideoStage() override;

    VideoCanvas& canvas() const { return *m_canvas; }
    // None on the platforms without a screen (offscreen, minimal): no picture there.
    VideoSurface* surface() const { return m_surface; }
    VideoController* video() const;
    // The bars of the open video; the docked one is built a turn after the video shows.
    VideoTimeline* dockedBar() const { return m_docked; }
    VideoTimeline* floatingBar() const { return m_floating; }
    // The placeholder strip or the docked bar, with the divider above it; hidden in full screen.
    QWidget* dockedPlace() const { return m_dockedPlace; }
    // The floating controls are shown (consulted in full screen only).
    bool controlsVisible() const { return m_controlsVisible; }
    bool hoveringControls() const { return m_hoveringControls; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the stage follows of the model and the video, compared before anything is touched.
    struct Look {
        VideoController* video = nullptr;
        bool fullScreen = false;
        bool playing = false;
        QColor background;

        bool operator==(const Look&) const = default;
    };

    Look look() const;
    void refresh();
    void bind(VideoController* video);
    void unbind();
    void buildDocked();
    void showFullScreen(bool fullScreen);
    void wake();
    void idleEnded();
    void setControlsVisible(bool visible);
    void placeFloating();
    void fadeFloating();
    void trackPointer(QWidget* widget);
    static VideoSurface* makeSurface();

    GalleryModel& m_model;
    EditorServices m_services;
    VideoSurface* m_surface;
    VideoCanvas* m_canvas;
    QWidget* m_dockedPlace;
    QFrame* m_divider;
    QWidget* m_placeholder;
    QWidget* m_floatingArea;
    QPointer<VideoController> m_video;
    std::unique_ptr<VideoFrames> m_frames;
    VideoTimeline* m_docked = nullptr;
    VideoTimeline* m_floating = nullptr;
    bool m_controlsVisible = true;
    bool m_hoveringControls = false;
    // The pending idle timer ends with this; a wake replaces it.
    std::unique_ptr<QObject> m_idle;
    // The floating controls' way in, 0 (out below the bottom edge) to 1 (in place).
    ClockTween* m_slide;
    std::optional<Look> m_shown;
    Coalescer m_refresh{[this] { refresh(); }};
};
