#pragma once

#include "core/frame_set.h"
#include "core/storyboard_cache.h"
#include "media/frame_workers.h"
#include "platform/work_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class VideoController;

// The small pictures of the open video: the frame strip that the track editor draws its segments
// with, the storyboard that fills in from coarse to fine, and the previews under the pointer
// (cached, rough at once, sharp on request). Pictures show the open video's own file whatever
// the edit; a time in a piece of another file has none.
//
// It follows its controller: made for it, gone with it, inert once the controller is torn down.
// Frames are grabbed by the shared FrameWorkers; only the main thread touches what they make.
class VideoFrames final : public QObject {
    Q_OBJECT
public:
    // The strip and storyboard pictures fit this square; sharp previews the larger one.
    static constexpr int smallSide = 240;
    static constexpr int previewSide = 360;
    // How far a strip frame may lie from its slice's middle.
    static constexpr double stripTolerance = 1.0;

    VideoFrames(VideoController& video, FrameWorkers& workers, StoryboardCache& storyboards);
    ~VideoFrames() override;

    // --- The strip.

    // Starts the strip once the file's length is known, at most once.
    void loadFramesIfNeeded();
    // Empty until the whole strip is made; fewer than 32 when some frames failed.
    const QList<QImage>& frames() const { return m_frames; }
    // The time of the file each of frames() was asked for, in the same order.
    const QList<double>& frameTimes() const { return m_frameTimes; }
    // The strip picture nearest to a time of the file; none while the strip is not made.
    std::optional<QImage> frameAtSource(double sourceTime) const;

    // --- The storyboard and the previews, at times of the edited timeline.

    // Adopts the cached storyboard of the file or starts making it, at most once.
    void loadStoryboardIfNeeded();
    const FrameSet& storyboard() const { return m_storyboard; }
    // The sharp preview already made for the time's bucket.
    std::optional<QImage> cachedPreview(double seconds) const;
    // The nearest storyboard or strip picture; makes nothing.
    std::optional<QImage> roughPreview(double seconds) const;
    // Makes the sharp preview of the time's bucket, keeps it and calls back on the main thread,
    // with none when it fails or the time has none. Cancelling the job drops the call.
    FrameJob preview(double seconds, QObject* context,
                     std::function<void(std::optional<QImage>)> done);

signals:
    // Sent before frames() and frameTimes() are published.
    void willChange();

private:
    QCoro::Task<> makeStoryboard(FrameJob job, double seconds);
    void grabStoryboard(const QList<double>& times, double seconds, FrameJob job,
                        std::function<void()> finished);
    void stop();
    bool isFromOtherFile(double seconds) const;
    double sourceTime(double seconds) const;
    int bucket(double seconds) const;

    VideoController& m_video;
    FrameWorkers& m_workers;
    StoryboardCache& m_storyboards;
    QList<QImage> m_frames;
    QList<double> m_frameTimes;
    std::optional<FrameJob> m_stripJob;
    FrameSet m_storyboard;
    std::optional<FrameJob> m_storyboardJob;
    QHash<int, QImage> m_previews;
    bool m_stopped = false;
    // Reads the file's size and date for the storyboard cache; its wait ends with this object.
    WorkQueue m_reads{QStringLiteral("app.morvane.storyboard-key")};
};
