#pragma once

#include "core/decoded_photo.h"

#include <QCache>
#include <QMutex>
#include <QString>

#include <optional>

// Decoded photos by key, the least recently used going first; safe to use from any thread.
class PhotoCache {
public:
    // What the limit counts: the bytes of the images held, or the photos.
    enum class Measure { bytes, count };

    PhotoCache(Measure measure, qsizetype limit);

    std::optional<DecodedPhoto> find(const QString& key);
    void insert(const QString& key, const DecodedPhoto& photo);

private:
    QMutex m_lock;
    QCache<QString, DecodedPhoto> m_photos;
    Measure m_measure;
};
