// The browsing list after the change engine trashed, put back or moved files of the opened
// folder, without scanning the folder again.
#include "model/gallery_model.h"

#include "core/folder_order.h"
#include "platform/natural_order.h"
#include "platform/paths.h"

#include <algorithm>

namespace {

// The first item after position that stays, else the nearest one before it.
std::optional<QString> nextStaying(const QStringList& items, int position,
                                   const QSet<QString>& removed) {
    for (int i = position + 1; i < items.size(); ++i) {
        if (!removed.contains(items[i]))
            return items[i];
    }
    for (int i = position - 1; i >= 0; --i) {
        if (!removed.contains(items[i]))
            return items[i];
    }
    return std::nullopt;
}

// Stable, in the folder scan's order of names.
void sortByName(QStringList& urls) {
    std::stable_sort(urls.begin(), urls.end(), [](const QString& a, const QString& b) {
        return NaturalOrder::compare(paths::lastComponent(a), paths::lastComponent(b)) < 0;
    });
}

} // namespace

void GalleryModel::removeFromList(const QSet<QString>& urls) {
    const QSet<QString> removed = urls & m_imageSet;
    if (removed.isEmpty())
        return;
    // The next item comes from the list as the user browsed it, so with the liked-only filter on
    // it is the next liked item.
    const QStringList browsed = list().visible;
    const bool currentRemoved = m_currentURL && removed.contains(*m_currentURL);
    const std::optional<int> oldPosition =
        m_currentURL && list().index.contains(*m_currentURL)
            ? std::optional<int>(list().index.value(*m_currentURL))
            : std::nullopt;

    QStringList kept = m_images;
    kept.removeIf([&removed](const QString& url) { return removed.contains(url); });
    setImages(std::move(kept));
    setSelection(m_selection - removed);
    if (!currentRemoved)
        return;
    if (oldPosition) {
        if (const std::optional<QString> next = nextStaying(browsed, *oldPosition, removed)) {
            show(*next);
            return;
        }
    }
    if (m_images.isEmpty()) {
        showEmptyFolder();
        return;
    }
    // Nothing browsed is left: the filter goes and the folder starts over.
    setOnlySelected(false);
    show(m_images.constFirst());
}

void GalleryModel::insertIntoList(const QStringList& urls) {
    QStringList combined = m_images;
    QSet<QString> listed = m_imageSet;
    for (const QString& url : urls) {
        // An item given twice is listed once.
        if (!listed.contains(url)) {
            combined.append(url);
            listed.insert(url);
        }
    }
    if (combined.size() == m_images.size())
        return;
    sortByName(combined);
    if (m_folder)
        combined = FolderOrder::apply(combined, *m_folder);
    setImages(std::move(combined));
}
