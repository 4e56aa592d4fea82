// Showing an item: what belonged to the previous item goes, then the photo comes from the image
// pipeline (display cache, else the thumbnail, cached or found while it decodes, as a placeholder)
// and its neighbours are decoded ahead; a video gets its controller.
#include "model/browsing.h"

#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/video_editing.h"

#include "model/changes.h"
#include "model/view_state.h"

#include "core/decoded_photo.h"
#include "core/gallery_scanner.h"
#include "core/image_pipeline.h"
#include "platform/file_ops.h"

void Browsing::show(QString url, bool keepSelection) {
    if (!keepSelection) {
        setSelection({url});
        m_selectionAnchor = url;
    }
    if (m_imageTask)
        m_imageTask->cancel();
    model().editing().leaveVideo();
    setCurrentURL(url);
    setPhoto(nullptr);
    setPlaceholder(QImage());
    model().view().setZoom(1);
    model().view().setPan(QSizeF(0, 0));
    setImageFailed(false);
    setImageMissing(false);

    ImagePipeline& pipeline = ImagePipeline::current();
    if (GalleryScanner::isVideo(url)) {
        setLoadingImage(false);
        // Its thumbnail stands where a photo would, never the photo shown before it.
        if (const std::optional<DecodedPhoto> thumbnail = pipeline.cached(url, true)) {
            setPlaceholder(thumbnail->image);
        } else {
            TaskHandle handle;
            m_imageTask = handle;
            loadVideoThumbnail(url, handle);
        }
        // The grid shows a video without opening it.
        if (model().view().viewMode() != ViewMode::grid)
            model().editing().openVideo(url);
        return;
    }
    std::shared_ptr<const DecodedPhoto> cached;
    if (std::optional<DecodedPhoto> display = pipeline.cached(url, false)) {
        cached = std::make_shared<const DecodedPhoto>(std::move(*display));
        setPhoto(cached);
        setLoadingImage(false);
    } else {
        const std::optional<DecodedPhoto> thumbnail = pipeline.cached(url, true);
        setPlaceholder(thumbnail ? thumbnail->image : QImage());
        setLoadingImage(true);
    }
    TaskHandle handle;
    m_imageTask = handle;
    loadImage(std::move(url), std::move(cached), handle);
}

QCoro::Task<> Browsing::loadVideoThumbnail(QString url, TaskHandle handle) {
    auto loading = ImagePipeline::current().load(url, true, handle);
    const std::optional<DecodedPhoto> thumbnail = co_await loading;
    if (handle.isCancelled() || m_currentURL != url || !thumbnail)
        co_return;
    setPlaceholder(thumbnail->image);
}

// Each wait ends at once when the task is cancelled (by the next show, an open, or the model
// going away); an item change that did not cancel the task is caught by the current-item check.
QCoro::Task<> Browsing::loadImage(QString url, std::shared_ptr<const DecodedPhoto> cached,
                                  TaskHandle handle) {
    std::shared_ptr<const DecodedPhoto> photo = std::move(cached);
    if (!photo) {
        // Without a cached thumbnail, the pipeline's stand-in shows until the photo decodes.
        ImagePipeline::Provisional standIn;
        if (placeholder().isNull())
            standIn = [this, url, handle](const DecodedPhoto& thumbnail) {
                if (!handle.isCancelled() && m_currentURL == url && !m_photo)
                    setPlaceholder(thumbnail.image);
            };
        auto loading = ImagePipeline::current().load(url, false, handle, std::move(standIn));
        const std::optional<DecodedPhoto> loaded = co_await loading;
        if (loaded)
            photo = std::make_shared<const DecodedPhoto>(*loaded);
    }
    if (handle.isCancelled() || m_currentURL != url)
        co_return;
    // A file moved away since the folder was read is no damaged one, and says so.
    bool missing = false;
    if (!photo) {
        auto checking = model().changes().readQueue().run(
            [url]() -> Result<bool> { return !fileops::occupied(url); });
        const Result<bool> gone = co_await checking;
        if (handle.isCancelled() || m_currentURL != url)
            co_return;
        missing = gone && *gone;
    }
    setPhoto(photo);
    setPlaceholder(QImage());
    setImageMissing(missing);
    setImageFailed(!photo);
    setLoadingImage(false);

    // One after the other, the next item first; the pipeline keeps them in its display cache,
    // where the step to a neighbour finds them. That cache holds only a few photos, so those it
    // holds are marked as used first: reading the missing one ahead then pushes out a photo
    // further away, not the other neighbour.
    const QStringList neighbours = prefetchTargets(url);
    for (const QString& neighbour : neighbours)
        ImagePipeline::current().cached(neighbour, false);
    for (const QString& neighbour : neighbours) {
        if (handle.isCancelled())
            co_return;
        auto prefetching = ImagePipeline::current().load(neighbour, false, handle);
        co_await prefetching;
    }
}

QStringList Browsing::prefetchTargets(const QString& url) const {
    const BrowsingList& browsing = list();
    const auto found = browsing.index.constFind(url);
    if (found == browsing.index.cend())
        return {};
    QStringList targets;
    for (const int position : {*found + 1, *found - 1}) {
        if (position >= 0 && position < browsing.visible.size() &&
            !GalleryScanner::isVideo(browsing.visible[position]))
            targets.append(browsing.visible[position]);
    }
    return targets;
}

void Browsing::showEmptyFolder() {
    model().editing().closeVideo();
    setImages({});
    model().likes().setSelectedNames({});
    model().editing().setClipRecords({});
    model().editing().setSelectedClipID(std::nullopt);
    setOnlySelected(false);
    // The default destination is not used here.
    model().likes().setDestination(m_folder ? model().likes().savedDestination(*m_folder)
                                            : std::nullopt);
    setCurrentURL(std::nullopt);
    setPhoto(nullptr);
    setPlaceholder(QImage());
    setScanning(false);
}
