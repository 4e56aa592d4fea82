/*
 * Keeps storyboards in a short list searched by path, size and modification time together, so a
 * file whose size or time has changed is not found.
 */
#include "core/storyboard_cache.h"

#include <QDateTime>
#include <QFileInfo>

StoryboardKey StoryboardKey::of(const QString& path) {
    const QFileInfo info(path);
    return StoryboardKey{path, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

std::optional<FrameSet> StoryboardCache::find(const StoryboardKey& key) const {
    for (const auto& [held, storyboard] : m_entries) {
        if (held == key)
            return storyboard;
    }
    return std::nullopt;
}

void StoryboardCache::store(const StoryboardKey& key, FrameSet storyboard) {
    // Removed before appending, so a key stored again is held once and moves to the newest end.
    m_entries.removeIf([&](const auto& entry) { return entry.first == key; });
    m_entries.append({key, std::move(storyboard)});
    while (m_entries.size() > capacity)
        m_entries.removeFirst();
}
