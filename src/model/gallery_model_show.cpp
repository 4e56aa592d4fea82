// Which item is current. Loading what it shows belongs to the browsing operations.
#include "model/gallery_model.h"

void GalleryModel::show(const QString& url, bool keepSelection) {
    if (!keepSelection) {
        setSelection(QSet<QString>{url});
        m_selectionAnchor = url;
    }
    setCurrentURL(url);
}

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
