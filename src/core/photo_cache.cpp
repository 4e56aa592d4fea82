#include "core/photo_cache.h"

#include "platform/allocator.h"

PhotoCache::PhotoCache(Measure measure, qsizetype limit) : m_photos(limit), m_measure(measure) {}

std::optional<DecodedPhoto> PhotoCache::find(const QString& key) {
    QMutexLocker locker(&m_lock);
    if (const DecodedPhoto* photo = m_photos.object(key))
        return *photo;
    return std::nullopt;
}

void PhotoCache::insert(const QString& key, const DecodedPhoto& photo) {
    const qsizetype cost =
        m_measure == Measure::bytes ? photo.image.bytesPerLine() * photo.image.height() : 1;
    QMutexLocker locker(&m_lock);
    const qsizetype before = m_photos.totalCost();
    m_photos.insert(key, new DecodedPhoto(photo), cost);
    // An image that made way leaves a hole in the heap, which a trim gives back.
    if (m_photos.totalCost() < before + cost)
        trimHeapsSoon();
}
