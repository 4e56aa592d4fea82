// The state derived from the browsing list and the destination, and the commands that only read
// it: the two reveals.
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/view_state.h"

#include "core/display_names.h"
#include "core/selection_store.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/reveal.h"

#include <QFileInfo>

int GalleryModel::currentPosition() const {
    if (!m_currentURL)
        return 0;
    const auto found = list().index.constFind(*m_currentURL);
    return found == list().index.cend() ? 0 : *found + 1;
}

bool GalleryModel::isOpenFolder(const QString& folder) const {
    return m_folder && paths::standardized(*m_folder) == paths::standardized(folder);
}

bool GalleryModel::isCurrentSelected() const {
    return m_currentURL && m_selectedNames.contains(paths::lastComponent(*m_currentURL));
}

QStringList GalleryModel::selectedItems() const {
    if (m_selection.size() >= 2) {
        // A selected item that the liked-only filter hides is left out.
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

std::optional<QString> GalleryModel::selectionFolder() const {
    if (m_destination)
        return m_destination;
    if (m_folder)
        return defaultDestination(*m_folder);
    return std::nullopt;
}

QString GalleryModel::destinationName() const {
    const std::optional<QString> folder = selectionFolder();
    return folder ? DisplayNames::name(*folder) : tr("Liked");
}

QString GalleryModel::defaultDestinationName() const {
    return m_folder ? paths::lastComponent(defaultDestination(*m_folder)) : tr("Liked");
}

QString GalleryModel::defaultDestination(const QString& folder) {
    static QHash<QString, QString> known;
    if (const auto found = known.constFind(folder); found != known.cend())
        return *found;
    // Only a folder (also behind a link) can take likes: a file of that name would make every
    // like of the folder fail, so the folder then gets "Liked" like any other.
    const QString named = paths::appending(folder, SelectionStore::defaultFolderName());
    const QString destination =
        QFileInfo(named).isDir() ? named : paths::appending(folder, tr("Liked"));
    known.insert(folder, destination);
    return destination;
}

bool GalleryModel::canEdit() const {
    return m_currentURL && m_folder && !m_isScanning;
}

bool GalleryModel::canUndoAllSelections() const {
    return m_folder && !m_selectedNames.isEmpty() && !changes().isSaving() && !m_isScanning;
}

void GalleryModel::revealSelections() {
    const std::optional<QString> folder = selectionFolder();
    if (!folder)
        return;
    if (fileops::exists(*folder))
        Reveal::openFolder(*folder);
    else
        view().notify(tr("Photos you like will collect here"), QStringLiteral("folder"), false,
                      std::nullopt);
}

void GalleryModel::revealCurrent() {
    const QStringList items = selectedItems();
    if (!items.isEmpty())
        Reveal::showItems(items);
}
