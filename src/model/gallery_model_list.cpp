#include "model/gallery_model.h"

#include "platform/paths.h"

// Likes are matched by file name: an item is liked when its name is in selectedNames.
const GalleryModel::ListCache& GalleryModel::list() const {
    if (m_listCache)
        return *m_listCache;
    QStringList liked;
    for (const QString& url : m_images) {
        if (m_selectedNames.contains(paths::lastComponent(url)))
            liked.append(url);
    }
    ListCache cache;
    cache.liked = int(liked.size());
    cache.visible = m_onlySelected ? liked : m_images;
    for (int position = 0; position < cache.visible.size(); ++position) {
        // Should a URL occur twice, its first position wins.
        if (!cache.index.contains(cache.visible[position]))
            cache.index.insert(cache.visible[position], position);
    }
    m_listCache = std::move(cache);
    return *m_listCache;
}
