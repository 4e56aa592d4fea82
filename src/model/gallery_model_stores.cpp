// The record stores of the changes, the batched record saves and the like marks of a batch.
#include "model/gallery_model.h"

#include "core/haptics.h"
#include "core/selection_store.h"
#include "platform/paths.h"

#include <algorithm>
#include <utility>

// Keyed by the resolved, standardized folders the store itself works on, so two spellings of one
// pair (a link, a trailing slash, no destination and the default one) share one store: two stores
// over one record file could each hold deferred records the other's write would not know of.
std::shared_ptr<SelectionStore>
GalleryModel::selectionStore(const QString& folder, const std::optional<QString>& destination) {
    // A store left to itself picks its own default folder, which need not be the model's.
    auto candidate = std::make_shared<SelectionStore>(
        folder, destination.value_or(defaultDestination(paths::standardized(folder))));
    const QString key =
        candidate->sourceFolder() + QLatin1Char('|') + candidate->destinationFolder();
    const auto found = m_selectionStores.constFind(key);
    if (found != m_selectionStores.cend())
        return *found;
    m_selectionStores.insert(key, candidate);
    return candidate;
}

QString GalleryModel::likeDestination(const QString& folder) const {
    const QString standardized = paths::standardized(folder);
    const std::optional<QString> destination =
        isOpenFolder(standardized) ? selectionFolder() : savedDestination(standardized);
    return destination ? *destination : defaultDestination(standardized);
}

std::shared_ptr<SelectionStore> GalleryModel::likeStore(const QString& folder) {
    const QString standardized = paths::standardized(folder);
    return selectionStore(standardized, likeDestination(standardized));
}

// Every store is flushed, also after one fails; the first failure is the one reported.
QCoro::Task<Status> GalleryModel::flushDeferredStores() {
    const QList<std::shared_ptr<SelectionStore>> stores = std::exchange(m_deferredStores, {});
    if (stores.isEmpty())
        co_return success();
    auto work = fileWork([stores]() -> Status {
        Status first = success();
        for (const std::shared_ptr<SelectionStore>& store : stores) {
            Status flushed = store->flush();
            if (!flushed && first)
                first = std::move(flushed);
        }
        return first;
    });
    co_return co_await work;
}

// Only marks of the opened folder count; the pulse and the haptic come once for the whole batch.
void GalleryModel::applyLikes(const QList<PendingLike>& likes) {
    const auto opened = [this](const PendingLike& like) { return isOpenFolder(like.folder); };
    for (const PendingLike& like : likes) {
        if (!opened(like))
            continue;
        const QString name = paths::lastComponent(like.url);
        if (!like.liked)
            dropLike(like.url);
        else if (!m_selectedNames.contains(name))
            setSelectedNames(m_selectedNames + QSet<QString>{name});
    }
    const bool pulse = std::any_of(likes.cbegin(), likes.cend(), [&](const PendingLike& like) {
        return like.liked && opened(like) &&
               m_selectedNames.contains(paths::lastComponent(like.url));
    });
    if (!pulse)
        return;
    setLikePulse(m_likePulse + 1);
    Haptics::commit();
}

// With the liked-only filter on, the current item that leaves the filtered list hands its place
// to the liked item after it (or the new last one); when none is left the filter goes and the
// item stays shown.
void GalleryModel::dropLike(const QString& url) {
    const QString name = paths::lastComponent(url);
    if (!m_selectedNames.contains(name))
        return;
    const auto found = list().index.constFind(url);
    const std::optional<qsizetype> position =
        found != list().index.cend() ? std::optional<qsizetype>(*found) : std::nullopt;
    QSet<QString> names = m_selectedNames;
    names.remove(name);
    setSelectedNames(std::move(names));
    if (!m_onlySelected || m_currentURL != url || !position)
        return;
    const QStringList& visible = list().visible;
    if (!visible.isEmpty()) {
        show(visible[std::min(visible.size() - 1, *position)]);
        return;
    }
    setOnlySelected(false);
    show(url);
}
