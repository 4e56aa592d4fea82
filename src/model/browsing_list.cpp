/*
 * Derives what is browsed from a folder's items, the liked names and the filter, and answers
 * questions about it without changing it. The constructor fills visible and index, on which
 * position and nextStaying rely. withInserted works from the unfiltered items instead and returns
 * a plain list, from which a new value has to be built.
 */
#include "model/browsing_list.h"

#include "platform/natural_order.h"
#include "platform/paths.h"

#include <algorithm>

BrowsingList::BrowsingList(QStringList items, QSet<QString> likedNames, bool onlyLiked)
    : items(std::move(items)), likedNames(std::move(likedNames)), onlyLiked(onlyLiked) {
    QStringList likedItems;
    // The plain name would be the parameter, which is already moved from.
    for (const QString& url : this->items) {
        if (isLiked(url))
            likedItems.append(url);
    }
    liked = int(likedItems.size());
    visible = onlyLiked ? likedItems : this->items;
    index.reserve(visible.size());
    // Backwards, so that an item listed twice ends with its first position.
    for (int row = int(visible.size()) - 1; row >= 0; --row)
        index.insert(visible[row], row);
}

bool BrowsingList::isLiked(const QString& url) const {
    return likedNames.contains(paths::lastComponent(url));
}

std::optional<int> BrowsingList::position(const QString& url) const {
    const auto found = index.constFind(url);
    return found == index.cend() ? std::nullopt : std::optional<int>(*found);
}

std::optional<QString> BrowsingList::nextStaying(const QString& url,
                                                 const QSet<QString>& removed) const {
    // Needs the list as it was before the removal. With a, b, c, d visible and b shown, removing b
    // and c gives d; removing b, c and d gives a.
    const std::optional<int> from = position(url);
    if (!from)
        return std::nullopt;
    for (int row = *from + 1; row < visible.size(); ++row) {
        if (!removed.contains(visible[row]))
            return visible[row];
    }
    for (int row = *from - 1; row >= 0; --row) {
        if (!removed.contains(visible[row]))
            return visible[row];
    }
    return std::nullopt;
}

QStringList BrowsingList::withInserted(const QStringList& urls,
                                       const QHash<QString, QString>& placeNames) const {
    QStringList combined = items;
    QSet<QString> listed(items.cbegin(), items.cend());
    for (const QString& url : urls) {
        if (!listed.contains(url)) {
            combined.append(url);
            listed.insert(url);
        }
    }
    // With nothing new the order stays untouched, and the equal size tells the caller that nothing
    // was added.
    if (combined.size() == items.size())
        return combined;
    // The folder scan's order of names.
    const auto placeName = [&placeNames](const QString& url) {
        return placeNames.value(url, paths::lastComponent(url));
    };
    // New items were appended, so among names that compare equal the ones already listed stay
    // first.
    std::stable_sort(combined.begin(), combined.end(), [&](const QString& a, const QString& b) {
        return NaturalOrder::compare(placeName(a), placeName(b)) < 0;
    });
    return combined;
}
