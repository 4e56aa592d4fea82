// The browsing list after the change engine trashed, put back or moved files of the opened folder.
#include "model/gallery_model.h"

#include "core/folder_order.h"
#include "platform/natural_order.h"
#include "platform/paths.h"

#include <algorithm>

namespace {

// The first item of the old list after the position that was not removed, else the nearest before.
std::optional<QString> neighbour(const QStringList& old, int position,
                                 const QSet<QString>& removed) {
    for (int i = position + 1; i < old.size(); ++i) {
        if (!removed.contains(old[i]))
            return old[i];
    }
    for (int i = position - 1; i >= 0; --i) {
        if (!removed.contains(old[i]))
            return old[i];
    }
    return std::nullopt;
}

} // namespace

void GalleryModel::removeFromList(const QSet<QString>& urls) {
    if (m_pendingList) {
        m_pendingList->removed.append(QStringList(urls.cbegin(), urls.cend()));
        return;
    }
    const QSet<QString> removed = urls & m_imageSet;
    if (removed.isEmpty())
        return;
    // The next item is picked from the list as the user saw it, so with the liked-only filter on
    // it is the next liked item.
    const QStringList old = list().visible;
    const bool currentRemoved = m_currentURL && removed.contains(*m_currentURL);
    const auto position =
        m_currentURL ? list().index.constFind(*m_currentURL) : list().index.cend();
    const std::optional<int> oldPosition =
        position != list().index.cend() ? std::optional<int>(*position) : std::nullopt;

    QStringList kept = m_images;
    kept.removeIf([&removed](const QString& url) { return removed.contains(url); });
    setImages(std::move(kept));
    setSelection(m_selection - removed);
    if (!currentRemoved)
        return;
    if (oldPosition) {
        if (const std::optional<QString> next = neighbour(old, *oldPosition, removed)) {
            show(*next);
            return;
        }
    }
    if (m_images.isEmpty()) {
        showEmptyFolder();
        return;
    }
    setOnlySelected(false);
    show(m_images.first());
}

void GalleryModel::insertIntoList(const QStringList& urls) {
    if (m_pendingList) {
        m_pendingList->added.append(urls);
        return;
    }
    QStringList combined = m_images;
    QSet<QString> listed = m_imageSet;
    for (const QString& url : urls) {
        if (!listed.contains(url)) {
            combined.append(url);
            listed.insert(url);
        }
    }
    if (combined.size() == m_images.size())
        return;
    std::stable_sort(combined.begin(), combined.end(), [](const QString& a, const QString& b) {
        return NaturalOrder::compare(paths::lastComponent(a), paths::lastComponent(b)) < 0;
    });
    if (m_folder)
        combined = FolderOrder::apply(combined, *m_folder);
    setImages(std::move(combined));
}
