// Which item is current and the simplest steps through the list. Loading what an item shows
// belongs to the browsing operations.
#include "model/gallery_model.h"

#include "core/gallery_scanner.h"
#include "platform/paths.h"

// The scan comes before any change of state, so when it fails the folder that was open stays and
// just the error message is set.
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

// Callers that have already arranged the selection pass keepSelection; otherwise the item becomes
// both the whole selection and the anchor of the next range.
void GalleryModel::show(const QString& url, bool keepSelection) {
    if (!keepSelection) {
        setSelection(QSet<QString>{url});
        m_selectionAnchor = url;
    }
    setCurrentURL(url);
}

// Clears what belongs to the items but does not touch m_folder, so the folder counts as open with
// nothing in it.
void GalleryModel::showEmptyFolder() {
    setVideo(nullptr);
    setImages({});
    setSelectedNames({});
    setClipRecords({});
    setSelectedClipID(std::nullopt);
    setOnlySelected(false);
    // The folder's remembered destination comes with the browsing operations.
    setDestination(std::nullopt);
    setCurrentURL(std::nullopt);
    setPhoto(nullptr);
    setPlaceholder(QImage());
    setScanning(false);
}

void GalleryModel::navigate(int offset) {
    if (m_isScanning || !m_currentURL)
        return;
    // A current item that is not in the browsing list, such as one hidden by the filter, has no
    // position to step from, so nothing happens.
    const auto position = list().index.constFind(*m_currentURL);
    if (position == list().index.cend())
        return;
    // Steps past either end are dropped, not wrapped or shortened: from position 8 of 10 items, an
    // offset of 5 gives 13 and the current item stays.
    const qsizetype target = *position + offset;
    if (target >= 0 && target < list().visible.size())
        show(list().visible[target]);
}

// Likes are held by file name, without the folder, so the url is cut to its last component before
// the lookup.
bool GalleryModel::isCurrentSelected() const {
    return m_currentURL && m_selectedNames.contains(paths::lastComponent(*m_currentURL));
}

// Several items come back in list order, which the unordered selection set could not give. With
// fewer than two selected, the answer is the current item, or nothing when it is not in the list.
QStringList GalleryModel::selectedItems() const {
    if (m_selection.size() >= 2) {
        QStringList items;
        for (const QString& url : list().visible) {
            if (m_selection.contains(url))
                items.append(url);
        }
        return items;
    }
    if (m_currentURL && list().index.contains(*m_currentURL))
        return {*m_currentURL};
    return {};
}

bool GalleryModel::canUndoAllSelections() const {
    return m_folder && !m_selectedNames.isEmpty() && !m_isSaving && !m_isScanning;
}
