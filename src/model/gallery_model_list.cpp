/*
 * Builds the browsing list on first demand and hands out the cached one after that.
 */
#include "model/gallery_model.h"

const BrowsingList& GalleryModel::list() const {
    if (!m_listCache)
        m_listCache.emplace(m_images, m_selectedNames, m_onlySelected);
    return *m_listCache;
}
