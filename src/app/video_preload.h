#pragma once

#include <QObject>

#include <functional>

class Coalescer;
class GalleryModel;
class QWidget;

// Readies what the first video of a run needs (the video libraries and the mpv core) on a worker
// before a video is shown, so that its key finds them made: once the open folder holds a video
// and its first photo has been painted, or at once when a video is what is shown. Never before
// that paint, which would slow the first photo, nor for a folder of photos alone. Runs the work
// once. Main thread only.
class VideoPreload final : public QObject {
public:
    using Work = std::function<void()>;

    VideoPreload(GalleryModel& model, QWidget& window, Work work, QObject* parent = nullptr);

    // Starts the work now, when it has not started yet.
    void start();
    bool hasStarted() const { return m_started; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();
    bool folderHoldsVideo();

    GalleryModel& m_model;
    QWidget& m_window;
    Work m_work;
    Coalescer* m_check;
    bool m_armed = false;
    bool m_started = false;
    // The listing last looked through, told apart by its data; whether it held a video.
    const void* m_listing = nullptr;
    bool m_listingHasVideo = false;
};
