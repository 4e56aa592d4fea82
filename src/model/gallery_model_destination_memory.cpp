// Remembering where a folder's likes go, and reading the open folder's likes again after files
// arrived in it.
#include "model/gallery_model.h"

#include "core/selection_store.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QJsonObject>

#include <algorithm>

namespace {

const QString destinationsKey = QStringLiteral("destinations");

// Anything but a dictionary of texts is no dictionary at all.
QJsonObject storedDestinations() {
    const QJsonObject stored = Settings::shared().json(destinationsKey).toObject();
    if (std::any_of(stored.begin(), stored.end(),
                    [](const QJsonValue& value) { return !value.isString(); }))
        return {};
    return stored;
}

} // namespace

void GalleryModel::rememberDestination(const std::optional<QString>& destination,
                                       const QString& folder) {
    QJsonObject stored = storedDestinations();
    if (destination)
        stored.insert(folder, paths::standardized(*destination));
    else
        stored.remove(folder);
    Settings::shared().setJson(destinationsKey, stored);
}

void GalleryModel::useAsDestination(const QString& folder) {
    if (!m_folder)
        return;
    setDestination(paths::standardized(folder));
    rememberDestination(folder, *m_folder);
}

// Queued behind the changes, so it reads what they wrote; a folder opened meanwhile keeps its own.
void GalleryModel::reloadDestinationContents() {
    const std::optional<QString> destination = selectionFolder();
    if (!m_folder || !destination)
        return;
    enqueue([this, folder = *m_folder,
             store = selectionStore(*m_folder, destination)]() -> QCoro::Task<> {
        struct Contents {
            QList<SelectionRecord> likes;
            QList<ClipRecord> clips;
        };
        auto reading = fileWork([store]() -> Result<Contents> {
            Result<QList<SelectionRecord>> likes = store->records();
            if (!likes)
                return likes.error();
            Result<QList<ClipRecord>> clips = store->clips();
            if (!clips)
                return clips.error();
            return Contents{*likes, *clips};
        });
        const Result<Contents> contents = co_await reading;
        if (!contents || m_folder != folder)
            co_return;
        QSet<QString> names;
        for (const SelectionRecord& record : contents->likes)
            names.insert(record.sourceName);
        setSelectedNames(std::move(names));
        setClipRecords(contents->clips);
    });
}
