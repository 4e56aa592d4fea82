/*
 * Makes and keeps three sets of pictures of the open video, all through the same frame workers: a
 * strip, a storyboard and previews by bucket. The two loaders return early until the source has a
 * length, and the job each leaves behind marks its set as begun. The strip is gathered aside and
 * swapped in at the end, while storyboard pictures land one by one in the set that rough previews
 * read. Preview times are those of the edited timeline and are turned into source times before any
 * lookup. Stopping cancels the strip and storyboard jobs and keeps later previews out of the
 * cache.
 */
#include "video/video_frames.h"

#include "core/frame_times.h"
#include "model/edit_timeline.h"
#include "platform/published.h"
#include "video/video_controller.h"

#include <QPointer>

#include <algorithm>
#include <memory>

VideoFrames::VideoFrames(VideoController& video, FrameWorkers& workers,
                         StoryboardCache& storyboards)
    : QObject(&video), m_video(video), m_workers(workers), m_storyboards(storyboards) {
    connect(&video, &VideoController::tornDown, this, &VideoFrames::stop);
}

VideoFrames::~VideoFrames() {
    // Touches only the flag and the jobs, not m_video: as a child of the controller, this may be
    // deleted when the controller's own part is already gone. Running again after tornDown does no
    // harm.
    stop();
}

// Nothing made after this is kept or published.
void VideoFrames::stop() {
    m_stopped = true;
    if (m_stripJob)
        m_stripJob->cancel();
    if (m_storyboardJob)
        m_storyboardJob->cancel();
}

// --- The strip.

// Published whole, once, so that its observers redraw once.
void VideoFrames::loadFramesIfNeeded() {
    const double seconds = m_video.sourceDuration();
    // A length of zero leaves no job behind, so a later call can still start. Once set, m_stripJob
    // is never cleared, so a strip whose frames all failed isn't tried again.
    if (!m_frames.isEmpty() || m_stripJob || m_stopped || seconds <= 0)
        return;
    const QList<double> times = FrameTimes::strip(seconds);
    // Shared by both callbacks, so m_frames stays empty until the last frame is in.
    auto made = std::make_shared<QList<std::pair<double, QImage>>>();
    FrameWorkers::Request request{m_video.url(), times, QSize(smallSide, smallSide),
                                  stripTolerance};
    m_stripJob = m_workers.grab(
        request, this,
        [made, times](int index, const QImage& image) {
            if (!image.isNull())
                made->append({times[index], image});
        },
        [this, made] {
            QList<double> frameTimes;
            QList<QImage> frames;
            for (const auto& [time, image] : *made) {
                frameTimes.append(time);
                frames.append(image);
            }
            // Observers called here still see the old lists; the two new ones then go in together,
            // keeping one time for each picture.
            emit willChange();
            m_frameTimes = std::move(frameTimes);
            m_frames = std::move(frames);
        });
}

std::optional<QImage> VideoFrames::frameAtSource(double sourceTime) const {
    const std::optional<qsizetype> index =
        FrameTimes::stripFrame(m_frameTimes, m_frames.size(), sourceTime);
    return index ? std::optional(m_frames[*index]) : std::nullopt;
}

// --- The storyboard.

void VideoFrames::loadStoryboardIfNeeded() {
    const double seconds = m_video.sourceDuration();
    if (m_storyboardJob || !m_storyboard.isEmpty() || m_stopped || seconds <= 0)
        return;
    // Set before the coroutine starts, so that a second call during its wait for the key returns
    // early and stop() has a job to cancel.
    m_storyboardJob = FrameJob();
    makeStoryboard(*m_storyboardJob, seconds);
}

// The cache is asked by the file's size and date, read off the main thread; a storyboard found
// there is taken whole, else the frames come in coarse to fine and the storyboard is cached once
// complete.
QCoro::Task<> VideoFrames::makeStoryboard(FrameJob job, double seconds) {
    const QString path = m_video.url();
    auto reading = m_reads.run([path] { return Result<StoryboardKey>(StoryboardKey::of(path)); });
    const Result<StoryboardKey> key = co_await reading;
    // The wait gives stop() a chance to run, so the job is checked before the cache or the
    // storyboard is touched.
    if (job.isCancelled() || !key)
        co_return;
    if (std::optional<FrameSet> cached = m_storyboards.find(*key)) {
        m_storyboard = std::move(*cached);
        co_return;
    }
    const QList<double> times = FrameTimes::storyboard(seconds);
    // Capped at the length of the list, since first() may not reach past its end. With a fewest of
    // 12, 30 times split into 12 and 18, and 8 times into 8 and none.
    const qsizetype coarse = std::min<qsizetype>(FrameTimes::fewestStoryboardFrames, times.size());
    // One count for each grab, shared by both copies of finished: the first to end takes it from 2
    // to 1, the second to 0, and only then is the storyboard stored. One left empty isn't stored,
    // so a later run makes it anew.
    auto left = std::make_shared<int>(2);
    const auto finished = [this, key = *key, left] {
        if (--*left == 0 && !m_storyboard.isEmpty())
            m_storyboards.store(key, m_storyboard);
    };
    grabStoryboard(times.first(coarse), seconds, job, finished);
    grabStoryboard(times.mid(coarse), seconds, job, finished);
}

// The first dozen frames come first, each from its own keyframe, so the whole video is covered
// early; the rest follow in runs that decode on through the file.
void VideoFrames::grabStoryboard(const QList<double>& times, double seconds, FrameJob job,
                                 std::function<void()> finished) {
    FrameWorkers::Request request{m_video.url(), times, QSize(smallSide, smallSide),
                                  FrameTimes::storyboardTolerance(seconds)};
    m_workers.grab(
        request, this,
        [this, times](int index, const QImage& image) {
            // A failed frame is skipped, and the others are filed under the time asked for, which
            // the decoded frame may miss by up to the tolerance.
            if (!image.isNull())
                m_storyboard.insert(times[index], image);
        },
        std::move(finished), std::move(job));
}

// --- The previews.

bool VideoFrames::isFromOtherFile(double seconds) const {
    return timeline::isFromOtherFile(m_video.segments(), seconds);
}

double VideoFrames::sourceTime(double seconds) const {
    return timeline::sourceTime(m_video.segments(), seconds);
}

int VideoFrames::bucket(double seconds) const {
    // Buckets go by source time, so two places on the edited timeline that show the same moment
    // share a preview, and an edit leaves the kept ones valid.
    return FrameTimes::previewBucket(sourceTime(seconds), m_video.sourceDuration());
}

std::optional<QImage> VideoFrames::cachedPreview(double seconds) const {
    if (m_video.duration() <= 0 || isFromOtherFile(seconds))
        return std::nullopt;
    const auto found = m_previews.constFind(bucket(seconds));
    if (found == m_previews.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QImage> VideoFrames::roughPreview(double seconds) const {
    if (isFromOtherFile(seconds))
        return std::nullopt;
    // Built anew on each call by pairing the strip's two lists, index by index.
    FrameSet strip;
    for (qsizetype i = 0; i < m_frames.size(); ++i)
        strip.insert(m_frameTimes[i], m_frames[i]);
    return FrameSet::rough(m_storyboard, strip, sourceTime(seconds));
}

namespace {

// An answer known at once still comes on a later turn, as a made one would.
FrameJob answerLater(QObject* context, std::function<void(std::optional<QImage>)> done,
                     std::optional<QImage> image) {
    FrameJob job;
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done), job, image = std::move(image)] {
            // Checked when the queued call runs, not when it is posted, so the caller can still
            // cancel with the job returned below. Qt drops the call if the context is gone by
            // then.
            if (!job.isCancelled())
                done(image);
        },
        Qt::QueuedConnection);
    return job;
}

} // namespace

// The picture shows the bucket's time, not the exact time asked for, so that one picture serves
// the whole bucket.
FrameJob VideoFrames::preview(double seconds, QObject* context,
                              std::function<void(std::optional<QImage>)> done) {
    if (m_video.duration() <= 0 || isFromOtherFile(seconds) || m_stopped)
        return answerLater(context, std::move(done), std::nullopt);
    const int key = bucket(seconds);
    if (const auto found = m_previews.constFind(key); found != m_previews.constEnd())
        return answerLater(context, std::move(done), *found);
    const double source = m_video.sourceDuration();
    FrameWorkers::Request request{m_video.url(),
                                  {FrameTimes::bucketTime(key, source)},
                                  QSize(previewSide, previewSide),
                                  FrameTimes::previewTolerance(source)};
    request.sharp = true;
    return m_workers.grab(request, context,
                          [self = QPointer(this), key, done](int, const QImage& image) {
                              // A failure isn't cached, so asking for the bucket again tries
                              // again.
                              if (image.isNull()) {
                                  done(std::nullopt);
                                  return;
                              }
                              // The context may outlive this object, hence the guarded pointer.
                              // The caller gets the picture even when it is no longer kept.
                              if (self && !self->m_stopped)
                                  self->m_previews.insert(key, image);
                              done(image);
                          });
}
