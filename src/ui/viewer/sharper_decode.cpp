/*
 * Fetches and holds one larger image for one photo, recognized by the cache key of its display
 * image. want() decides whether to ask the pipeline, fetch() waits for the result and emits
 * arrived(), and imageFor() then hands it out. Moving to another photo goes through drop(), which
 * clears the key, the size asked for and the image together.
 */
#include "ui/viewer/sharper_decode.h"

#include "core/image_geometry.h"
#include "core/image_pipeline.h"

#include <algorithm>

using ImageGeometry::longestSide;

SharperDecode::SharperDecode(ImagePipeline& pipeline, QObject* parent)
    : QObject(parent), m_pipeline(pipeline) {}

SharperDecode::~SharperDecode() {
    m_task.cancel();
}

void SharperDecode::want(const QString& path, const DecodedPhoto& photo, int needed, int largest) {
    follow(&photo);
    m_base = photo.image.cacheKey();
    m_baseSide = longestSide(photo.image.size());
    const int held = longestSide(m_image.isNull() ? photo.image.size() : m_image.size());
    const int full = std::max(photo.width, photo.height);
    // Asked once per size: a file that gives no more (a raw file's preview) is not asked again.
    if (needed <= held || held >= full || needed <= m_asked)
        return;
    m_task.cancel();
    // The old handle stays cancelled, so the new decode needs one of its own.
    m_task = TaskHandle();
    // With needed 3000, largest 5000 and a file of 4000 pixels, this asks for 4000.
    m_asked = std::min(std::max(largest, needed), full);
    fetch(this, m_pipeline, path, m_asked, m_task);
}

QImage SharperDecode::imageFor(const DecodedPhoto& photo) const {
    return photo.image.cacheKey() == m_base ? m_image : QImage();
}

void SharperDecode::follow(const DecodedPhoto* photo) {
    if (!photo || photo->image.cacheKey() != m_base)
        drop();
}

void SharperDecode::drop() {
    m_task.cancel();
    m_base = 0;
    m_asked = 0;
    m_image = QImage();
}

QCoro::Task<> SharperDecode::fetch(QPointer<SharperDecode> self, ImagePipeline& pipeline,
                                   QString path, int pixels, TaskHandle handle) {
    auto loading = pipeline.loadDetail(std::move(path), pixels, handle);
    const std::optional<DecodedPhoto> larger = co_await loading;
    // This object may be gone after the wait, and a cancelled decode may still deliver a result
    // for an earlier photo.
    if (handle.isCancelled() || !self || !larger)
        co_return;
    // A file that gave no more than its display decode leaves that in place.
    if (longestSide(larger->image.size()) <=
        std::max(self->m_baseSide, longestSide(self->m_image.size())))
        co_return;
    self->m_image = larger->image;
    emit self->arrived();
}
