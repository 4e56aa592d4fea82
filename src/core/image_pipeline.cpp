#include "core/image_pipeline.h"

#include "core/gallery_scanner.h"
#include "core/photo_decoder.h"

#include <QMutexLocker>
#include <QObject>

#include <atomic>
#include <coroutine>
#include <map>

// One caller waiting for an image. It is resumed exactly once, on its own thread: with the
// image, or with none when it was cancelled.
struct ImagePipeline::Request {
    TaskHandle handle;
    quint64 id = 0;
    QString key; // set under the lock once the request joins a job
    QObject* context = nullptr;
    std::coroutine_handle<> waiting;
    std::atomic<bool> finished{false};
    std::optional<DecodedPhoto> result;

    static void finish(const std::shared_ptr<Request>& request, std::optional<DecodedPhoto> photo) {
        if (request->finished.exchange(true))
            return;
        request->result = std::move(photo);
        QMetaObject::invokeMethod(
            request->context,
            [request] {
                request->context->deleteLater();
                request->waiting.resume();
            },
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
    bool started = false;
    bool cancelled = false;
    std::stop_source stop{};
};

class ImagePipeline::LoadAwaiter {
public:
    LoadAwaiter(ImagePipeline* pipeline, QString path, Size size, TaskHandle handle)
        : m_pipeline(pipeline), m_path(std::move(path)), m_size(size),
          m_request(std::make_shared<Request>()) {
        m_request->handle = std::move(handle);
    }

    bool await_ready() const { return m_request->handle.isCancelled(); }

    void await_suspend(std::coroutine_handle<> waiting) {
        m_request->waiting = waiting;
        m_request->context = new QObject; // lives on the waiting thread
        ImagePipeline* pipeline = m_pipeline;
        QObject::connect(m_request->handle.state(), &TaskCancelState::cancelled, m_request->context,
                         [pipeline, request = m_request] {
                             pipeline->cancel(*request);
                             Request::finish(request, std::nullopt);
                         });
        pipeline->m_requests.start([pipeline, request = m_request, path = m_path, size = m_size] {
            pipeline->serve(request, path, size);
        });
    }

    std::optional<DecodedPhoto> await_resume() { return std::move(m_request->result); }

private:
    ImagePipeline* m_pipeline;
    QString m_path;
    Size m_size;
    std::shared_ptr<Request> m_request;
};

ImagePipeline::ImagePipeline(Decode photoDecode, Decode videoDecode)
    : m_photoDecode(photoDecode ? std::move(photoDecode) : Decode(PhotoDecoder::decode)),
      m_videoDecode(std::move(videoDecode)) {
    // One thread, so that requests join the waiting lists in the order they were made.
    m_requests.setMaxThreadCount(1);
    m_thumbnailWorkers.setMaxThreadCount(2);
    m_displayWorkers.setMaxThreadCount(2);
    m_thumbnailWorkers.setThreadPriority(QThread::LowPriority);
}

ImagePipeline::~ImagePipeline() = default;

ImagePipeline& ImagePipeline::shared() {
    // Never released: worker threads may still be finishing when the process ends.
    static auto* pipeline = new ImagePipeline;
    return *pipeline;
}

void ImagePipeline::setVideoDecode(Decode videoDecode) {
    QMutexLocker locker(&m_lock);
    m_videoDecode = std::move(videoDecode);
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

QCoro::Task<std::optional<DecodedPhoto>> ImagePipeline::load(QString path, bool thumbnail,
                                                             TaskHandle handle) {
    if (GalleryScanner::isVideo(path) && !thumbnail)
        co_return std::nullopt;
    const Size size = sizeOf(path, thumbnail);
    LoadAwaiter request(this, std::move(path), size, std::move(handle));
    co_return co_await request;
}

std::optional<DecodedPhoto> ImagePipeline::cached(const QString& path, bool thumbnail) {
    return cacheFor(sizeOf(path, thumbnail)).find(key(path, thumbnail));
}

void ImagePipeline::carry(const QString& from, const QString& to) {
    const std::optional<double> version = m_versions.known(from);
    if (!version)
        return;
    for (const bool thumbnail : {true, false}) {
        const Size size = sizeOf(from, thumbnail);
        PhotoCache& cache = cacheFor(size);
        if (const auto photo = cache.find(keyOf(from, *version, size)))
            cache.insert(key(to, thumbnail), *photo);
    }
}

void ImagePipeline::serve(const std::shared_ptr<Request>& request, const QString& path, Size size) {
    const QString key = keyOf(path, m_versions.version(path), size);
    if (auto photo = cacheFor(size).find(key)) {
        Request::finish(request, std::move(photo));
        return;
    }
    QMutexLocker locker(&m_lock);
    if (request->handle.isCancelled()) {
        locker.unlock();
        Request::finish(request, std::nullopt);
        return;
    }
    request->id = ++m_nextRequest;
    request->key = key;
    std::shared_ptr<Job>& job = m_jobs[key];
    if (job && !job->cancelled) {
        job->waiters.emplace(request->id, request);
        return;
    }
    job = std::make_shared<Job>(
        Job{key, path, size, GalleryScanner::isVideo(path), {{request->id, request}}});
    waitingFor(size).push_back(job);
    locker.unlock();
    workersFor(size).start([this, size] { work(size); });
}

void ImagePipeline::cancel(const Request& request) {
    QMutexLocker locker(&m_lock);
    const auto found = m_jobs.find(request.key);
    if (found == m_jobs.end())
        return;
    const std::shared_ptr<Job> job = *found;
    if (!job->waiters.erase(request.id) || !job->waiters.empty())
        return;
    // A display image may still be wanted in a moment; a thumbnail of a cell scrolled away is not.
    if (job->started && job->size != Size::thumbnail)
        return;
    job->cancelled = true;
    job->stop.request_stop();
    m_jobs.erase(found);
}

void ImagePipeline::work(Size size) {
    QMutexLocker locker(&m_lock);
    std::vector<std::shared_ptr<Job>>& waiting = waitingFor(size);
    while (!waiting.empty()) {
        // The newest request first: the one the user is looking at now.
        const std::shared_ptr<Job> job = std::move(waiting.back());
        waiting.pop_back();
        if (!job->cancelled && !job->waiters.empty()) {
            job->started = true;
            locker.unlock();
            run(job);
            return;
        }
    }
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
            photo =
                decode(job->path, job->size == Size::thumbnail ? thumbnailPixels : displayPixels,
                       job->stop.get_token());
    } catch (...) {
        // A decoder that throws counts as a file that cannot be shown; its waiters still resume.
    }
    if (photo)
        cacheFor(job->size).insert(job->key, *photo);
    std::map<quint64, std::shared_ptr<Request>> waiters;
    {
        QMutexLocker locker(&m_lock);
        if (const auto found = m_jobs.find(job->key); found != m_jobs.end() && *found == job)
            m_jobs.erase(found);
        waiters.swap(job->waiters);
    }
    for (const auto& [id, request] : waiters)
        Request::finish(request, photo);
}
