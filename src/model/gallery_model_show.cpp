// Which item is current and which folder is browsed. Loading what they show belongs to the
// browsing operations.
#include "model/gallery_model.h"

#include "core/gallery_scanner.h"

QStringList GalleryModel::selectedItems() const {
    const QStringList& visible = list().visible;
    if (m_selection.size() >= 2) {
        QStringList items;
        for (const QString& url : visible) {
            if (m_selection.contains(url))
                items.append(url);
        }
        return items;
    }
    if (m_currentURL && list().index.contains(*m_currentURL))
        return {*m_currentURL};
    return {};
}

void GalleryModel::open(const QString& url, HistoryStep) {
    const Result<GalleryListing> listing = GalleryScanner::scan(url);
    if (!listing) {
        setErrorMessage(listing.error().message());
        return;
    }
    setFolder(listing->folder);
    setDestination(savedDestination(listing->folder));
    setImages(listing->images);
    if (m_images.isEmpty())
        showEmptyFolder();
    else
        show(m_images.value(listing->initialIndex));
}

void GalleryModel::show(const QString& url, bool keepSelection) {
    if (!keepSelection)
        setSelection({url});
    setCurrentURL(url);
}

void GalleryModel::showEmptyFolder() {
    setSelection({});
    setCurrentURL(std::nullopt);
}
