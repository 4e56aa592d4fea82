#include "core/image_pipeline.h"

#include "core/gallery_scanner.h"
#include "core/image_geometry.h"
#include "core/photo_decoder.h"
#include "core/photo_source.h"
#include "platform/abandoned_task.h"
#include "platform/allocator.h"
#include "platform/exit_parent.h"
#include "platform/installed.h"
#include "platform/start_trace.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <coroutine>
#include <map>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The parent of the main thread's waiting requests. When the application goes, each request
// still waiting ends with it.
QObject* mainThreadWaits = nullptr;

// Where a request's answer arrives, on the waiting thread.
class WaitContext : public QObject {
public:
    WaitContext(QObject* parent, std::function<void()> end)
        : QObject(parent), m_end(std::move(end)) {}
    void end() { m_end(); }

private:
    std::function<void()> m_end;
};

void endMainThreadWaits() {
    QObject* waits = std::exchange(mainThreadWaits, nullptr);
    const QObjectList children = waits->children();
    for (QObject* child : children)
        static_cast<WaitContext*>(child)->end();
    delete waits;
}

QObject* waitParent() {
    return parentEndingWithApp(mainThreadWaits, endMainThreadWaits);
}

} // namespace

// One caller waiting for an image. It is resumed exactly once, on its own thread: with the
// image, or with none when it was cancelled. One still waiting on the main thread when the
// application goes is never resumed: it ends, with every task awaiting it.
struct ImagePipeline::Request {
    TaskHandle handle;
    Provisional provisional;
    quint64 id = 0;
    QString key; // set under the pipeline's lock once the request joins a job
    QObject* context = nullptr;
    std::coroutine_handle<> waiting;
    std::shared_ptr<std::atomic<int>> unanswered;
    // Guards `finished`: the context goes soon after the resume is posted, so nothing is posted
    // to it once the request finished.
    QMutex lock;
    bool finished = false;
    bool provided = false;
    // On the waiting thread.
    bool resumed = false;
    std::optional<DecodedPhoto> result;

    static void finish(const std::shared_ptr<Request>& request, std::optional<DecodedPhoto> photo) {
        QMutexLocker locker(&request->lock);
        if (std::exchange(request->finished, true))
            return;
        request->result = std::move(photo);
        QMetaObject::invokeMethod(
            request->context,
            [request] {
                request->context->deleteLater();
                request->resumed = true;
                request->waiting.resume();
                request->unanswered->fetch_sub(1);
            },
            Qt::QueuedConnection);
    }

    // No answer is posted any more, and one already posted is dropped, as no event would deliver
    // it; the caller's chain ends.
    static void abandon(const std::shared_ptr<Request>& request) {
        if (request->resumed)
            return;
        {
            QMutexLocker locker(&request->lock);
            request->finished = true;
        }
        QCoreApplication::removePostedEvents(request->context, QEvent::MetaCall);
        request->unanswered->fetch_sub(1);
        abandonTask(request->waiting);
    }

    // Queued before any resume, so it is delivered first.
    static void provide(const std::shared_ptr<Request>& request, const DecodedPhoto& photo) {
        QMutexLocker locker(&request->lock);
        if (!request->provisional || request->finished || std::exchange(request->provided, true))
            return;
        QMetaObject::invokeMethod(
            request->context, [request, photo] { request->provisional(photo); },
            Qt::QueuedConnection);
    }
};

// The decode of one key, shared by every request waiting for it.
struct ImagePipeline::Job {
    QString key;
    QString path;
    Size size;
    bool video;
    std::map<quint64, std::shared_ptr<Request>> waiters;
    // Requests for the thumbnail that is cut from this display image.
    std::map<quint64, std::shared_ptr<Request>> thumbnailWaiters{};
    // Set for a photo thumbnail, and for a display image asked for with a stand-in, until a
    // worker takes its preview. A thumbnail's decode waits for it; a display image's runs beside.
    bool previewPending = false;
    bool previewing = false;
    std::optional<DecodedPhoto> provisional = std::nullopt;
    // Decoded even while nobody waits (prepare).
    bool held = false;
    // The photo an open shows first, drawn at fit before anything else: decoded to the viewer's
    // box when that is known, with its thumbnail cut from it.
    bool first = false;
    // Set for a first photo without a stand-in while it decodes: requests for its thumbnail wait
    // for the cut one rather than decoding the file once more, and other thumbnails wait too.
    bool holdsThumbnails = false;
    std::optional<DecodedPhoto> thumbnail = std::nullopt;
    bool started = false;
    bool cancelled = false;
    std::stop_source stop{};
};

// Waits for one request. `start` sets it going once the caller is suspended; a cancel of the
// handle answers it with none, resuming the caller at once, and then runs `cancelled`.
class ImagePipeline::RequestAwaiter {
public:
    using Start = std::function<void(const std::shared_ptr<Request>& request)>;
    using Cancelled = std::function<void(const Request& request)>;

    RequestAwaiter(TaskHandle handle, Provisional provisional,
                   std::shared_ptr<std::atomic<int>> unanswered, Start start, Cancelled cancelled)
        : m_request(std::make_shared<Request>()), m_start(std::move(start)),
          m_cancelled(std::move(cancelled)) {
        m_request->handle = std::move(handle);
        m_request->provisional = std::move(provisional);
        m_request->unanswered = std::move(unanswered);
    }

    bool await_ready() const { return m_request->handle.isCancelled(); }

    void await_suspend(std::coroutine_handle<> waiting) {
        m_request->waiting = waiting;
        m_request->unanswered->fetch_add(1);
        m_request->context =
            new WaitContext(waitParent(), [request = m_request] { Request::abandon(request); });
        QObject::connect(m_request->handle.state(), &TaskCancelState::cancelled, m_request->context,
                         [cancelled = m_cancelled, request = m_request] {
                             // Answered first: a worker that the cancel lets go must not
                             // answer it with what it still made.
                             Request::finish(request, std::nullopt);
                             cancelled(*request);
                         });
        m_start(m_request);
    }

    std::optional<DecodedPhoto> await_resume() { return std::move(m_request->result); }

private:
    std::shared_ptr<Request> m_request;
    Start m_start;
    Cancelled m_cancelled;
};

namespace {

Installed<ImagePipeline> installed;

// How much a thumbnail worker yields to the display decodes and the main thread: a thumbnail is
// a utility beside the photo being looked at. Qt's thread priorities change nothing under
// Linux's normal scheduling, a thread's nice value does.
constexpr int thumbnailNice = 5;

void yieldAsThumbnailWorker() {
    thread_local const bool lowered =
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), thumbnailNice) == 0;
    Q_UNUSED(lowered);
}

// Thumbnails are exact at their size. A display or detail image keeps the decoder's own scaled
// size when that is close enough: the canvas scales it as it paints.
std::optional<DecodedPhoto> decodeForScreen(const QString& path, int maxPixels,
                                            std::stop_token stop) {
    return PhotoDecoder::decode(path, maxPixels,
                                maxPixels == ImagePipeline::thumbnailPixels
                                    ? ImageGeometry::Fit::exact
                                    : ImageGeometry::Fit::close,
                                std::move(stop));
}

} // namespace

ImagePipeline::ImagePipeline(Decode photoDecode, Decode videoDecode, Preview photoPreview)
    : m_photoDecode(std::move(photoDecode)), m_videoDecode(std::move(videoDecode)),
      m_photoPreview(std::move(photoPreview)) {
    if (!m_photoDecode) {
        m_photoDecode = decodeForScreen;
        m_photoPreview = PhotoDecoder::preview;
    }
    // One thread, so that requests join the waiting lists in the order they were made.
    m_requests.setMaxThreadCount(1);
    m_thumbnailWorkers.setMaxThreadCount(2);
    m_displayWorkers.setMaxThreadCount(2);
    m_thumbnailWorkers.setThreadPriority(QThread::LowPriority);
    // One at a time: each is large, and a newer one cancels the one before.
    m_detailWorkers.setMaxThreadCount(1);
}

// Decodes nobody will see are dropped and running ones asked to stop; then the workers finish,
// requests first since they hand jobs to the others, before the caches they fill go.
ImagePipeline::~ImagePipeline() {
    installed.leave(this);
    {
        QMutexLocker locker(&m_lock);
        for (const std::shared_ptr<Job>& job : std::as_const(m_jobs)) {
            job->cancelled = true;
            job->stop.request_stop();
        }
    }
    m_requests.waitForDone();
    m_detailWorkers.waitForDone();
    m_thumbnailWorkers.waitForDone();
    m_displayWorkers.waitForDone();
}

ImagePipeline& ImagePipeline::current() {
    return installed.current("An image was loaded before an image pipeline was installed");
}

ImagePipeline* ImagePipeline::install(ImagePipeline* pipeline) {
    return installed.install(pipeline);
}

void ImagePipeline::setVideoDecode(Decode videoDecode) {
    QMutexLocker locker(&m_lock);
    m_videoDecode = std::move(videoDecode);
}

void ImagePipeline::setScreenBox(QSize box) {
    QMutexLocker locker(&m_lock);
    m_screenBox = box;
}

QSize ImagePipeline::screenBox() {
    QMutexLocker locker(&m_lock);
    return m_screenBox;
}

bool ImagePipeline::needsScreen(const DecodedPhoto& photo, Size size) {
    if (size != Size::display || photo.image.isNull())
        return false;
    const QSize fitted = ImageGeometry::fittedInto(photo.image.size(), screenBox());
    return fitted.isValid() && photo.screen.size() != fitted;
}

void ImagePipeline::fitToScreen(DecodedPhoto& photo) {
    const QSize fitted = ImageGeometry::fittedInto(photo.image.size(), screenBox());
    if (!fitted.isValid())
        return;
    photo.screen = photo.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

ImagePipeline::Size ImagePipeline::sizeOf(const QString& path, bool thumbnail) {
    return thumbnail || GalleryScanner::isVideo(path) ? Size::thumbnail : Size::display;
}

QString ImagePipeline::keyOf(const QString& path, double version, Size size) {
    QString suffix;
    if (GalleryScanner::isVideo(path))
        suffix = QStringLiteral("video");
    else
        suffix = QString::number(size == Size::thumbnail ? thumbnailPixels : displayPixels);
    return path + QLatin1Char('|') + FileVersions::text(version) + QLatin1Char('|') + suffix;
}

QString ImagePipeline::key(const QString& path, bool thumbnail) {
    return keyOf(path, m_versions.version(path), sizeOf(path, thumbnail));
}

QCoro::Task<std::optional<DecodedPhoto>>
ImagePipeline::load(QString path, bool thumbnail, TaskHandle handle, Provisional provisional) {
    if (GalleryScanner::isVideo(path) && !thumbnail)
        co_return std::nullopt;
    const Size size = sizeOf(path, thumbnail);
    RequestAwaiter request(
        std::move(handle), std::move(provisional), m_unanswered,
        [this, path = std::move(path), size](const std::shared_ptr<Request>& request) {
            m_requests.start([this, request, path, size] { serve(request, path, size); });
        },
        [this](const Request& request) { cancel(request); });
    co_return co_await request;
}

QCoro::Task<std::optional<DecodedPhoto>> ImagePipeline::loadDetail(QString path, int maxPixels,
                                                                   TaskHandle handle) {
    if (GalleryScanner::isVideo(path))
        co_return std::nullopt;
    const auto stop = std::make_shared<std::stop_source>();
    RequestAwaiter request(
        std::move(handle), {}, m_unanswered,
        [this, path = std::move(path), maxPixels, stop](const std::shared_ptr<Request>& request) {
            m_detailWorkers.start([this, request, path, maxPixels, stop] {
                // A request cancelled while it waited for its turn decodes nothing.
                std::optional<DecodedPhoto> photo;
                if (!request->handle.isCancelled())
                    photo = decodeDetail(path, maxPixels, stop->get_token());
                Request::finish(request, std::move(photo));
            });
        },
        [stop](const Request&) { stop->request_stop(); });
    co_return co_await request;
}

void ImagePipeline::prepare(const QString& path) {
    if (GalleryScanner::isVideo(path))
        return;
    const QString key = keyOf(path, m_versions.version(path), Size::display);
    if (m_displayImages.find(key))
        return;
    QMutexLocker locker(&m_lock);
    std::shared_ptr<Job>& job = m_jobs[key];
    if (job && !job->cancelled)
        return;
    // A photo whose thumbnail takes about as long as its display image (a JPEG, whose decode
    // reads all its data at any scale) gets no stand-in: its display image comes about as soon
    // as the stand-in would, and shows without the stand-in's fade.
    const bool standIn = !PhotoSource::decodesSmallQuickly(path);
    job = std::make_shared<Job>(Job{.key = key,
                                    .path = path,
                                    .size = Size::display,
                                    .video = false,
                                    .waiters = {},
                                    .previewPending = standIn,
                                    .held = true,
                                    .first = true,
                                    .holdsThumbnails = !standIn});
    waitingFor(Size::display).push_back(job);
    m_thumbnailHolds += job->holdsThumbnails ? 1 : 0;
    locker.unlock();
    // Any stand-in first, then the display image on the same worker: the image the window can
    // draw soonest gets the processor beside the main thread, which is making the window.
    m_displayWorkers.start([this] { work(Size::display); });
}

// Views ask on the main thread for every cell they paint, so the file is never read here: a
// file whose version was never read has nothing cached.
std::optional<DecodedPhoto> ImagePipeline::cached(const QString& path, bool thumbnail) {
    const std::optional<double> version = m_versions.current(path);
    if (!version)
        return std::nullopt;
    const Size size = sizeOf(path, thumbnail);
    return cacheFor(size).find(keyOf(path, *version, size));
}

void ImagePipeline::carry(const QString& from, const QString& to) {
    const std::optional<double> version = m_versions.known(from);
    if (!version)
        return;
    // Whatever was known of a file at the new path before is no longer true.
    m_versions.carry(from, to);
    for (const bool thumbnail : {true, false}) {
        const Size size = sizeOf(from, thumbnail);
        PhotoCache& cache = cacheFor(size);
        if (const auto photo = cache.find(keyOf(from, *version, size)))
            cache.insert(keyOf(to, *version, size), *photo);
    }
}

void ImagePipeline::serve(const std::shared_ptr<Request>& request, const QString& path, Size size) {
    const double version = m_versions.version(path);
    const QString key = keyOf(path, version, size);
    if (auto photo = cacheFor(size).find(key)) {
        if (!needsScreen(*photo, size)) {
            Request::finish(request, std::move(photo));
            return;
        }
        // Decoded for another box (the viewer changed size, or was not there yet): only the copy
        // is made again.
        workersFor(size).start([this, request, key, size, photo = std::move(*photo)]() mutable {
            fitToScreen(photo);
            cacheFor(size).insert(key, photo);
            Request::finish(request, std::move(photo));
        });
        return;
    }
    QMutexLocker locker(&m_lock);
    if (request->handle.isCancelled()) {
        locker.unlock();
        Request::finish(request, std::nullopt);
        return;
    }
    request->id = ++m_nextRequest;
    if (size == Size::thumbnail) {
        const auto display = m_jobs.constFind(keyOf(path, version, Size::display));
        if (display != m_jobs.cend() && (*display)->holdsThumbnails) {
            request->key = (*display)->key;
            (*display)->thumbnailWaiters.emplace(request->id, request);
            return;
        }
    }
    request->key = key;
    std::shared_ptr<Job>& job = m_jobs[key];
    if (job && !job->cancelled) {
        job->waiters.emplace(request->id, request);
        if (job->provisional)
            Request::provide(request, *job->provisional);
        return;
    }
    const bool video = GalleryScanner::isVideo(path);
    const bool preview =
        !video && (size == Size::thumbnail ? bool(m_photoPreview) : bool(request->provisional));
    job = std::make_shared<Job>(Job{.key = key,
                                    .path = path,
                                    .size = size,
                                    .video = video,
                                    .waiters = {{request->id, request}},
                                    .previewPending = preview});
    waitingFor(size).push_back(job);
    locker.unlock();
    workersFor(size).start([this, size] { work(size); });
    // The display image decodes on the other worker while the first finds its stand-in.
    if (preview && size == Size::display)
        workersFor(size).start([this, size] { work(size); });
}

void ImagePipeline::cancel(const Request& request) {
    QMutexLocker locker(&m_lock);
    const auto found = m_jobs.find(request.key);
    if (found == m_jobs.end())
        return;
    const std::shared_ptr<Job> job = *found;
    if (job->thumbnailWaiters.erase(request.id))
        return;
    if (!job->waiters.erase(request.id) || !job->waiters.empty() || !job->thumbnailWaiters.empty())
        return;
    // A display image may still be wanted in a moment; a thumbnail of a cell scrolled away is not.
    if (job->started && job->size != Size::thumbnail)
        return;
    job->cancelled = true;
    job->stop.request_stop();
    releaseThumbnails(*job);
    m_jobs.erase(found);
}

void ImagePipeline::releaseThumbnails(Job& job) {
    if (!std::exchange(job.holdsThumbnails, false) || --m_thumbnailHolds > 0)
        return;
    for (; m_heldTurns > 0; --m_heldTurns)
        m_thumbnailWorkers.start([this] { work(Size::thumbnail); });
}

// The newest request first: the one the user is looking at now. Every preview comes before any
// decode, as each is quick and gives its cell something to draw at once. A job whose preview
// runs stays queued for its decode; the preview starts another turn of work when it ends.
void ImagePipeline::work(Size size) {
    if (size == Size::thumbnail)
        yieldAsThumbnailWorker();
    QMutexLocker locker(&m_lock);
    // The photo an open shows first, whose decode is about as quick as a thumbnail's, has the
    // processors to itself: beside it, on two cores, the thumbnails held it up by a third.
    if (size == Size::thumbnail && m_thumbnailHolds > 0) {
        ++m_heldTurns;
        return;
    }
    std::vector<std::shared_ptr<Job>>& waiting = waitingFor(size);
    std::erase_if(waiting, [](const std::shared_ptr<Job>& job) {
        return job->cancelled || (job->waiters.empty() && !job->held);
    });
    const auto newest = [&waiting](auto wanted) {
        return std::find_if(waiting.rbegin(), waiting.rend(), wanted);
    };
    if (const auto found = newest([](const auto& job) { return job->previewPending; });
        found != waiting.rend()) {
        const std::shared_ptr<Job> job = *found;
        job->previewPending = false;
        job->previewing = true;
        locker.unlock();
        preview(job);
        return;
    }
    if (const auto found =
            newest([](const auto& job) { return !job->previewing || job->size == Size::display; });
        found != waiting.rend()) {
        const std::shared_ptr<Job> job = *found;
        waiting.erase(std::next(found).base());
        job->started = true;
        locker.unlock();
        run(job);
    }
}

// A preview large enough is the thumbnail itself; a smaller one is handed out until the decode.
// A display image's stand-in is its thumbnail.
void ImagePipeline::preview(const std::shared_ptr<Job>& job) {
    Preview preview;
    {
        QMutexLocker locker(&m_lock);
        preview = m_photoPreview;
    }
    std::optional<PhotoDecoder::Preview> found;
    try {
        if (job->size == Size::display) {
            if (std::optional<DecodedPhoto> thumbnail = thumbnailOf(*job, preview))
                found = PhotoDecoder::Preview{std::move(*thumbnail), false};
        } else if (preview) {
            found = preview(job->path, thumbnailPixels);
        }
    } catch (...) {
        // A preview that cannot be read leaves the decode to answer.
    }
    if (found && found->enough) {
        complete(job, found->photo);
        return;
    }
    {
        QMutexLocker locker(&m_lock);
        job->previewing = false;
        if (found) {
            StartTrace::mark("decoded");
            job->provisional = found->photo;
            for (const auto& [id, request] : job->waiters)
                Request::provide(request, found->photo);
        }
    }
    workersFor(job->size).start([this, size = job->size] { work(size); });
}

// From the cache, else the embedded preview, else decoded where that is about as quick (a JPEG
// decodes a fraction of its data for it); a thumbnail found so is cached for the views.
std::optional<DecodedPhoto> ImagePipeline::thumbnailOf(const Job& job, const Preview& preview) {
    const QString key = keyOf(job.path, m_versions.version(job.path), Size::thumbnail);
    if (std::optional<DecodedPhoto> cached = m_thumbnails.find(key))
        return cached;
    std::optional<PhotoDecoder::Preview> found;
    if (preview)
        found = preview(job.path, thumbnailPixels);
    if (found && !found->enough)
        return found->photo;
    std::optional<DecodedPhoto> thumbnail;
    if (found) {
        thumbnail = found->photo;
    } else if (PhotoSource::decodesSmallQuickly(job.path)) {
        Decode decode;
        {
            QMutexLocker locker(&m_lock);
            decode = m_photoDecode;
        }
        thumbnail = decode(job.path, thumbnailPixels, job.stop.get_token());
    }
    if (thumbnail)
        m_thumbnails.insert(key, *thumbnail);
    return thumbnail;
}

int ImagePipeline::pixelsFor(const Job& job) {
    if (job.size == Size::thumbnail)
        return thumbnailPixels;
    // No photo fitted into the box is longer than the box's longer side.
    const QSize box = screenBox();
    if (!job.first || box.isEmpty())
        return displayPixels;
    return std::min(displayPixels, ImageGeometry::longestSide(box));
}

// Scaled from the display image, where the thumbnail would take another decode, and cached for
// the views.
void ImagePipeline::cutThumbnail(Job& job, const DecodedPhoto& photo) {
    const QString key = keyOf(job.path, m_versions.version(job.path), Size::thumbnail);
    job.thumbnail = m_thumbnails.find(key);
    if (job.thumbnail)
        return;
    job.thumbnail = photo;
    job.thumbnail->image = ImageGeometry::fitted(photo.image, thumbnailPixels);
    job.thumbnail->screen = QImage();
    m_thumbnails.insert(key, *job.thumbnail);
}

void ImagePipeline::run(const std::shared_ptr<Job>& job) {
    Decode decode;
    {
        QMutexLocker locker(&m_lock);
        decode = job->video ? m_videoDecode : m_photoDecode;
    }
    std::optional<DecodedPhoto> photo;
    try {
        if (decode)
            photo = decode(job->path, pixelsFor(*job), job->stop.get_token());
    } catch (...) {
        // A decoder that throws counts as a file that cannot be shown; its waiters still resume.
    }
    if (photo && needsScreen(*photo, job->size))
        fitToScreen(*photo);
    if (photo && job->first)
        cutThumbnail(*job, *photo);
    complete(job, photo);
    // A display decode leaves the decoder's working memory and that of the fitted copy free in
    // the heaps, where the next one may not come for a while.
    if (job->size == Size::display)
        trimHeapsSoon();
}

void ImagePipeline::complete(const std::shared_ptr<Job>& job,
                             const std::optional<DecodedPhoto>& photo) {
    if (photo) {
        StartTrace::mark("decoded");
        if (job->size == Size::display)
            StartTrace::mark("display");
        cacheFor(job->size).insert(job->key, *photo);
    }
    std::map<quint64, std::shared_ptr<Request>> waiters;
    std::map<quint64, std::shared_ptr<Request>> thumbnailWaiters;
    {
        QMutexLocker locker(&m_lock);
        std::erase(waitingFor(job->size), job);
        if (const auto found = m_jobs.find(job->key); found != m_jobs.end() && *found == job)
            m_jobs.erase(found);
        waiters.swap(job->waiters);
        thumbnailWaiters.swap(job->thumbnailWaiters);
        releaseThumbnails(*job);
    }
    for (const auto& [id, request] : waiters)
        Request::finish(request, photo);
    for (const auto& [id, request] : thumbnailWaiters)
        Request::finish(request, job->thumbnail);
}

std::optional<DecodedPhoto> ImagePipeline::decodeDetail(const QString& path, int maxPixels,
                                                        std::stop_token stop) {
    Decode decode;
    {
        QMutexLocker locker(&m_lock);
        decode = m_photoDecode;
    }
    try {
        return decode(path, maxPixels, std::move(stop));
    } catch (...) {
        // Like a file that cannot be shown: the caller keeps the display image.
        return std::nullopt;
    }
}
