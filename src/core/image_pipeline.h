#pragma once

#include "core/decoded_photo.h"
#include "core/file_versions.h"
#include "core/photo_cache.h"
#include "core/photo_decoder.h"
#include "platform/task_handle.h"

#include <QCoroTask>
#include <QHash>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

// The one loader and cache of decoded images for the process: thumbnails (520 pixels) and
// display images (3200 pixels) of photos, and a thumbnail of each video. Images are cached by
// path, file version and size; requests for one image share one decode; decodes run newest
// first on two workers for each size; a cancelled caller stops waiting at once, and a thumbnail
// decode that no caller waits for any more is asked to stop. A photo thumbnail that needs its
// full image decoded is preceded by the preview embedded in the file, handed out as a provisional
// image and never cached; a display image asked for with a provisional one is preceded by its
// thumbnail. A zoomed view asks for a larger decode of one photo apart (loadDetail).
// Display images come with a copy fitted to the viewer's box (screen), made on the workers, so
// that showing a photo at fit copies pixels instead of scaling a large image on the main thread.
class ImagePipeline {
public:
    static constexpr int thumbnailPixels = 520;
    static constexpr int displayPixels = 3200;
    static constexpr qsizetype thumbnailCacheBytes = 335544320;
    // Kept whatever their size (a 24-megapixel photo's is 27 MB), so that a step back by two or
    // more finds the photo decoded.
    static constexpr qsizetype displayCacheCount = 6;

    // Decodes one file to a longest side; none when the file cannot be shown or it stopped.
    using Decode = std::function<std::optional<DecodedPhoto>(const QString& path, int maxPixels,
                                                             std::stop_token stop)>;
    // The preview embedded in a photo file, as PhotoDecoder::preview gives it.
    using Preview =
        std::function<std::optional<PhotoDecoder::Preview>(const QString& path, int maxPixels)>;
    // Receives an image to draw until the one asked for arrives.
    using Provisional = std::function<void(const DecodedPhoto& photo)>;

    // Photos decode with PhotoDecoder, previews included; a photo decode given without a preview
    // gives no provisional images. Video decoding lives in the media library above this one,
    // which the application hands to its pipeline at start.
    explicit ImagePipeline(Decode photoDecode = {}, Decode videoDecode = {},
                           Preview photoPreview = {});
    ~ImagePipeline();
    ImagePipeline(const ImagePipeline&) = delete;
    ImagePipeline& operator=(const ImagePipeline&) = delete;

    // The pipeline of the process, which its owner (the application, a test's home) installs
    // and which uninstalls itself when it goes. The model loads the shown photo through it;
    // views are handed the pipeline by the window.
    static ImagePipeline& current();
    // Gives back the pipeline installed before, for an owner that puts it back.
    static ImagePipeline* install(ImagePipeline* pipeline);
    void setVideoDecode(Decode videoDecode);
    // The box, in device pixels, that the viewer fits a display image into. Display images
    // decoded from now on, and cached ones handed out by load, carry a copy scaled to fit it.
    // The copy's size is ImageGeometry::fittedInto of the image's into the box.
    void setScreenBox(QSize box);

    // The photo's thumbnail or display image, or a video's thumbnail (a video has no display
    // image). None when the file cannot be decoded or the handle is cancelled, which ends the
    // wait at once. Resumes on the awaiting thread. A thumbnail decoded from the full image may
    // first be handed to `provisional` as the file's smaller embedded preview, and a display
    // image that is not cached as the thumbnail (cached, the embedded preview, or decoded beside
    // it where that is quick): on the awaiting thread, at most once, before the load resumes.
    QCoro::Task<std::optional<DecodedPhoto>> load(QString path, bool thumbnail = false,
                                                  TaskHandle handle = {},
                                                  Provisional provisional = {});
    // The photo decoded larger than its display image, its longer side up to maxPixels (never
    // more than the file holds), for a view zoomed beyond the display image. Never cached: the
    // caller keeps it only while that photo is shown. One decode at a time, in the order asked;
    // cancelling the handle ends the wait at once and stops the decode. None for a video.
    QCoro::Task<std::optional<DecodedPhoto>> loadDetail(QString path, int maxPixels,
                                                        TaskHandle handle = {});
    // Starts decoding a photo's display image for a load that will ask for it in a moment: the
    // opened photo decodes while its folder's records are read and, at launch, while the window
    // is made. It is decoded to the viewer's box when that is known (a zoom asks for more with
    // loadDetail), and its thumbnail is cut from it; a stand-in precedes it only where the
    // thumbnail is much quicker to find than the display image (not a JPEG). The decode runs to
    // its end with nobody waiting and fills the caches; a load made meanwhile joins it. Nothing
    // for a video, nor for an image cached or on its way. Any thread; it reads the file's version
    // on the calling thread.
    void prepare(const QString& path);
    // From memory only; never decodes.
    std::optional<DecodedPhoto> cached(const QString& path, bool thumbnail);
    // After a rename: the images cached for the old path are found under the new one.
    void carry(const QString& from, const QString& to);
    // The file's version as last read, without reading on this thread; none for a file never
    // loaded. A version older than a second is read again in the background, so a file that
    // changes shows a new version soon after.
    std::optional<double> version(const QString& path) { return m_versions.current(path); }

    // The cache key of a request: path, version and size ("video" for any size of a video).
    QString key(const QString& path, bool thumbnail);

    // Callers waiting in load or loadDetail, each counted until its resume has run on to the
    // caller's next wait: none once every answer has been taken and nothing was asked since.
    int unanswered() const { return m_unanswered->load(); }

private:
    enum class Size { thumbnail, display };
    struct Request;
    struct Job;
    class RequestAwaiter;

    static Size sizeOf(const QString& path, bool thumbnail);
    static QString keyOf(const QString& path, double version, Size size);
    PhotoCache& cacheFor(Size size) {
        return size == Size::thumbnail ? m_thumbnails : m_displayImages;
    }
    QThreadPool& workersFor(Size size) {
        return size == Size::thumbnail ? m_thumbnailWorkers : m_displayWorkers;
    }
    // Queued jobs whose decode no worker has taken, oldest first.
    std::vector<std::shared_ptr<Job>>& waitingFor(Size size) {
        return size == Size::thumbnail ? m_waitingThumbnails : m_waitingDisplay;
    }

    void serve(const std::shared_ptr<Request>& request, const QString& path, Size size);
    void cancel(const Request& request);
    // Under the lock: the job no longer holds the thumbnails back.
    void releaseThumbnails(Job& job);
    void work(Size size);
    void preview(const std::shared_ptr<Job>& job);
    std::optional<DecodedPhoto> thumbnailOf(const Job& job, const Preview& preview);
    // The longer side a job's image is decoded to.
    int pixelsFor(const Job& job);
    void cutThumbnail(Job& job, const DecodedPhoto& photo);
    void run(const std::shared_ptr<Job>& job);
    void complete(const std::shared_ptr<Job>& job, const std::optional<DecodedPhoto>& photo);
    QSize screenBox();
    // Whether the photo lacks a copy for the box, which is made before it is handed out.
    bool needsScreen(const DecodedPhoto& photo, Size size);
    void fitToScreen(DecodedPhoto& photo);
    std::optional<DecodedPhoto> decodeDetail(const QString& path, int maxPixels,
                                             std::stop_token stop);

    QMutex m_lock;
    Decode m_photoDecode;
    Decode m_videoDecode;
    Preview m_photoPreview;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    std::vector<std::shared_ptr<Job>> m_waitingThumbnails;
    std::vector<std::shared_ptr<Job>> m_waitingDisplay;
    quint64 m_nextRequest = 0;
    PhotoCache m_thumbnails{{.bytes = thumbnailCacheBytes}};
    PhotoCache m_displayImages{{.count = displayCacheCount}};
    FileVersions m_versions;
    QSize m_screenBox;
    // Jobs that hold the thumbnails back, and the thumbnail workers' turns given up meanwhile.
    int m_thumbnailHolds = 0;
    int m_heldTurns = 0;
    // Shared with the requests, whose last resume may come after the pipeline went.
    std::shared_ptr<std::atomic<int>> m_unanswered = std::make_shared<std::atomic<int>>(0);
    // Declared last, so that they finish their work before anything above goes away.
    QThreadPool m_requests;
    QThreadPool m_thumbnailWorkers;
    QThreadPool m_displayWorkers;
    QThreadPool m_detailWorkers;
};
