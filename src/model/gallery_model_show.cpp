// Which item is current. Loading what it shows belongs to the browsing operations.
#include "model/gallery_model.h"

void GalleryModel::show(const QString& url, bool keepSelection) {
    if (!keepSelection)
        setSelection({url});
    setCurrentURL(url);
}

void GalleryModel::showEmptyFolder() {
    setSelection({});
    setCurrentURL(std::nullopt);
}
