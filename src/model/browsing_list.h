#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The list the user browses in an open folder, as one value: the folder's items, the file names
// of the liked ones and the liked-only filter, and what follows from them. The constructor derives
// visible, index and liked; read the members, replace the whole value to change it. Copies share
// their data.
struct BrowsingList {
    BrowsingList() = default;
    BrowsingList(QStringList items, QSet<QString> likedNames, bool onlyLiked);

    // The folder's items in display order.
    QStringList items;
    // Likes are matched by file name.
    QSet<QString> likedNames;
    bool onlyLiked = false;

    // The items browsed: all of them, or the liked ones while onlyLiked is on.
    QStringList visible;
    // Each visible item's position; an item listed twice keeps its first.
    QHash<QString, int> index;
    // How many items are liked, whatever the filter.
    int liked = 0;

    bool isLiked(const QString& url) const;
    std::optional<int> position(const QString& url) const;
    // What to show when the removed items leave while url is shown: the first visible item after
    // url that stays, else the nearest one before it; none when url is not visible or nothing
    // visible stays.
    std::optional<QString> nextStaying(const QString& url, const QSet<QString>& removed) const;
    // The items with those of urls that are not listed yet, the whole in the order of names
    // (stable); an item given twice is added once. An item of placeNames sorts as the name given
    // there.
    QStringList withInserted(const QStringList& urls,
                             const QHash<QString, QString>& placeNames = {}) const;
};
