#include "core/photo_cache.h"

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
    m_photos.insert(key, new DecodedPhoto(photo), cost);
}
