// Move to Trash and Show Trash. The trash and put-back runs themselves are changes like any other.
#include "model/changes.h"
#include "model/gallery_model.h"

#include "platform/reveal.h"

void GalleryModel::trash(const std::optional<QString>& url) {
    if (m_selection.size() >= 2 && (!url || m_selection.contains(*url))) {
        const QStringList items = selectedItems();
        QList<std::pair<Change::Kind, QString>> parts;
        for (const QString& item : items)
            parts.append({Change::Trash{}, item});
        batch(parts, tr("Move %1 Items to Trash").arg(items.size()));
        return;
    }
    if (!m_folder || refusedWhileBusy())
        return;
    const std::optional<QString> target = url ? url : m_currentURL;
    if (!target || !m_imageSet.contains(*target))
        return;
    changes().perform(Change{Change::Trash{}, *m_folder, *target, selectionFolder()});
}

// Changes waiting in the queue do not disable the command; trash() refuses them then.
bool GalleryModel::canTrash() const {
    return m_currentURL && !changes().isSaving() && !m_isScanning;
}

void GalleryModel::showTrash() {
    Reveal::showTrash();
}
