#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rows a list view shows: the items of one folder.
struct ListRows {
    std::optional<QString> folder;
    QStringList items;
};

// Rows first to last, both included, as beginRemoveRows and beginInsertRows take them.
struct RowRange {
    int first = 0;
    int last = 0;
};

// How a view turns one list of rows into another without a reset, unless reset is set.
struct RowChanges {
    bool reset = false;
    // Rows of the list before, last range first: removed in this order, every range still names
    // the rows it meant.
    QList<RowRange> removed;
    // Rows of the list after, first range first: inserted in this order once the removals are
    // done, the rows end as the list after.
    QList<RowRange> inserted;
};

// The fewest removals and insertions that make after from before; items that changed places are
// removed and inserted again. Another folder is a reset.
RowChanges rowChanges(const ListRows& before, const ListRows& after);
