#pragma once

#include "core/decoded_photo.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <limits>
#include <list>
#include <optional>

// Decoded photos by key, the least recently used going first; safe to use from any thread.
class PhotoCache {
public:
    struct Limits {
        // At most this many photos,
        qsizetype count = std::numeric_limits<qsizetype>::max();
        // and at most this many bytes of their images.
        qsizetype bytes = std::numeric_limits<qsizetype>::max();
    };

    explicit PhotoCache(Limits limits);

    std::optional<DecodedPhoto> find(const QString& key);
    void insert(const QString& key, const DecodedPhoto& photo);

private:
    struct Entry {
        QString key;
        DecodedPhoto photo;
        qsizetype bytes;
    };

    void remove(std::list<Entry>::iterator entry);
    bool overLimits() const;

    QMutex m_lock;
    // The most recently used first.
    std::list<Entry> m_entries;
    QHash<QString, std::list<Entry>::iterator> m_index;
    qsizetype m_bytes = 0;
    Limits m_limits;
};
