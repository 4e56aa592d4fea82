// The browsing list after the change engine trashed, put back or moved files of the opened
// folder, without scanning the folder again.
#include "model/browsing.h"

#include "model/gallery_model.h"
#include "model/likes.h"

#include "core/folder_order.h"
#include "platform/paths.h"

void Browsing::removeFromList(const QSet<QString>& urls) {
    const QSet<QString> removed = urls & m_imageSet;
    if (removed.isEmpty())
        return;
    const bool currentRemoved = m_currentURL && removed.contains(*m_currentURL);
    // The next item comes from the list as the user browsed it, so with the liked-only filter on
    // it is the next liked item.
    const std::optional<QString> next =
        currentRemoved ? list().nextStaying(*m_currentURL, removed) : std::nullopt;

    QStringList kept = m_images;
    kept.removeIf([&removed](const QString& url) { return removed.contains(url); });
    setImages(std::move(kept));
    setSelection(m_selection - removed);
    if (!currentRemoved)
        return;
    if (next) {
        show(*next);
        return;
    }
    if (m_images.isEmpty()) {
        showEmptyFolder();
        return;
    }
    // Nothing browsed is left: the filter goes and the folder starts over.
    setOnlySelected(false);
    show(m_images.constFirst());
}

void Browsing::insertIntoList(const QStringList& urls) {
    const bool refills = refillDestination().has_value();
    if (placeIntoList(urls) && refills)
        model().likes().reloadDestinationContents();
}

std::optional<QString> Browsing::refillDestination() const {
    if (!m_folder || !m_images.isEmpty())
        return std::nullopt;
    return model().likes().selectionFolder();
}

void Browsing::refillList(const QStringList& urls, const FolderRecords& records) {
    if (refillDestination() != records.destination || !isOpenFolder(records.folder)) {
        insertIntoList(urls);
        return;
    }
    // The destination an open holds: the saved one, else the default (the empty state keeps
    // only a saved one).
    model().likes().setDestination(records.destination);
    model().likes().showRecords(records);
    placeIntoList(urls);
}

bool Browsing::placeIntoList(const QStringList& urls) {
    QStringList combined = list().withInserted(urls, m_placeNames);
    if (combined.size() == m_images.size())
        return false;
    if (m_folder)
        combined = FolderOrder::apply(combined, *m_folder);
    setImages(std::move(combined));
    return true;
}

void Browsing::keepPlace(const QString& from, const QString& to) {
    // A file that was never listed has no place to keep.
    QString name = m_placeNames.take(from);
    if (name.isEmpty() && m_imageSet.contains(from))
        name = paths::lastComponent(from);
    if (!name.isEmpty() && name != paths::lastComponent(to))
        m_placeNames.insert(to, name);
}
