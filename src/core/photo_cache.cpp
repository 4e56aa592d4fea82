/*
 * Keeps photos in a list ordered by use, with a hash from key to list position, so that lookup,
 * reordering and eviction need no search. The list, the hash and the byte total change together
 * under one lock.
 */
#include "core/photo_cache.h"

#include "platform/allocator.h"

namespace {

qsizetype bytesOf(const QImage& image) {
    return image.bytesPerLine() * image.height();
}

} // namespace

PhotoCache::PhotoCache(Limits limits) : m_limits(limits) {}

std::optional<DecodedPhoto> PhotoCache::find(const QString& key) {
    QMutexLocker locker(&m_lock);
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return std::nullopt;
    // Splicing moves the node itself, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return m_entries.front().photo;
}

void PhotoCache::insert(const QString& key, const DecodedPhoto& photo) {
    const qsizetype bytes = bytesOf(photo.image) + bytesOf(photo.screen);
    QMutexLocker locker(&m_lock);
    if (const auto found = m_index.constFind(key); found != m_index.cend())
        remove(*found);
    // Caching this photo would push out all the others and still not fit. An older entry under its
    // key is already gone by now.
    if (bytes > m_limits.bytes)
        return;
    m_entries.push_front({key, photo, bytes});
    m_index.insert(key, m_entries.begin());
    m_bytes += bytes;
    bool evicted = false;
    while (overLimits()) {
        remove(std::prev(m_entries.end()));
        evicted = true;
    }
    // An image that made way leaves a hole in the heap, which a trim gives back.
    if (evicted)
        trimHeapsSoon();
}

// The caller holds the lock. The index goes first because the key belongs to the entry being
// erased.
void PhotoCache::remove(std::list<Entry>::iterator entry) {
    m_bytes -= entry->bytes;
    m_index.remove(entry->key);
    m_entries.erase(entry);
}

bool PhotoCache::overLimits() const {
    const auto held = static_cast<qsizetype>(m_entries.size());
    return held > m_limits.count || m_bytes > m_limits.bytes;
}
