// Where the likes of a folder go.
#include "model/gallery_model.h"

#include "core/selection_store.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

std::optional<QString> GalleryModel::selectionFolder() const {
    if (m_destination)
        return m_destination;
    if (m_folder)
        return defaultDestination(*m_folder);
    return std::nullopt;
}

// Only a folder of the old name counts, links resolved: a plain file of that name would make
// every like of the folder fail.
QString GalleryModel::defaultDestination(const QString& folder) {
    static QHash<QString, QString> known;
    const auto found = known.constFind(folder);
    if (found != known.cend())
        return *found;
    const QString older = paths::appending(folder, SelectionStore::defaultFolderName());
    const QString chosen = QFileInfo(older).isDir() ? older : paths::appending(folder, tr("Liked"));
    known.insert(folder, chosen);
    return chosen;
}

std::optional<QString> GalleryModel::savedDestination(const QString& folder) {
    // Anything but a dictionary of texts counts as no dictionary at all.
    const QJsonObject stored = Settings::shared().json(QStringLiteral("destinations")).toObject();
    if (std::any_of(stored.begin(), stored.end(),
                    [](const QJsonValue& value) { return !value.isString(); }))
        return std::nullopt;
    const QJsonValue entry = stored.value(folder);
    if (!entry.isString() || !fileops::exists(entry.toString()))
        return std::nullopt;
    return entry.toString();
}
