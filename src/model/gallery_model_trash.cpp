// Move to Trash. The trash and put-back runs themselves are changes like any other.
#include "model/gallery_model.h"

#include "model/browsing.h"
#include "model/changes.h"
#include "model/likes.h"

void GalleryModel::trash(const std::optional<QString>& url) {
    if (browsing().selection().size() >= 2 && (!url || browsing().selection().contains(*url))) {
        const QStringList items = browsing().selectedItems();
        QList<std::pair<Change::Kind, QString>> parts;
        for (const QString& item : items)
            parts.append({Change::Trash{}, item});
        likes().batch(parts, tr("Move %1 Items to Trash").arg(items.size()));
        return;
    }
    if (!browsing().folder() || refusedWhileBusy())
        return;
    const std::optional<QString> target = url ? url : browsing().currentURL();
    if (!target || !browsing().imageSet().contains(*target))
        return;
    changes().perform(
        Change{Change::Trash{}, *browsing().folder(), *target, likes().selectionFolder()});
}

// Changes waiting in the queue do not disable the command; trash() refuses them then.
bool GalleryModel::canTrash() const {
    return browsing().currentURL() && !changes().isSaving() && !browsing().isScanning();
}
