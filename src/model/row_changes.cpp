#include "model/row_changes.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// For each item of after, the row of the same item in before, else -1. An item listed more than
// once matches its occurrences in turn.
std::vector<int> matchRows(const QStringList& before, const QStringList& after) {
    // The first row of each item not matched yet, and for each row the next one of its item.
    QHash<QString, int> unmatched;
    unmatched.reserve(before.size());
    std::vector<int> sameItemAfter(before.size(), -1);
    for (int row = int(before.size()) - 1; row >= 0; --row) {
        const auto found = unmatched.constFind(before[row]);
        sameItemAfter[row] = found == unmatched.cend() ? -1 : *found;
        unmatched.insert(before[row], row);
    }
    std::vector<int> matched(after.size(), -1);
    for (int row = 0; row < after.size(); ++row) {
        const auto found = unmatched.find(after[row]);
        if (found == unmatched.end() || *found < 0)
            continue;
        matched[row] = *found;
        *found = sameItemAfter[*found];
    }
    return matched;
}

// Marks the rows of after that stay: the longest run of matched rows in before's order (a
// longest increasing subsequence), so that the fewest rows move.
std::vector<bool> stayingRows(const std::vector<int>& matched) {
    // tails[n]: the row ending the best run of length n + 1 found so far.
    std::vector<int> tails;
    std::vector<int> previous(matched.size(), -1);
    for (int row = 0; row < int(matched.size()); ++row) {
        if (matched[row] < 0)
            continue;
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), matched[row],
                             [&](int tail, int value) { return matched[tail] < value; });
        previous[row] = at == tails.begin() ? -1 : *(at - 1);
        if (at == tails.end())
            tails.push_back(row);
        else
            *at = row;
    }
    std::vector<bool> stays(matched.size(), false);
    for (int row = tails.empty() ? -1 : tails.back(); row >= 0; row = previous[row])
        stays[row] = true;
    return stays;
}

// The runs of rows that are not kept, first to last.
QList<RowRange> runsOfGone(const std::vector<bool>& kept) {
    QList<RowRange> runs;
    for (int row = 0; row < int(kept.size()); ++row) {
        if (kept[row])
            continue;
        if (!runs.isEmpty() && runs.last().last == row - 1)
            runs.last().last = row;
        else
            runs.append({row, row});
    }
    return runs;
}

} // namespace

RowChanges rowChanges(const ListRows& before, const ListRows& after) {
    RowChanges changes;
    if (before.folder != after.folder) {
        changes.reset = true;
        return changes;
    }
    if (before.items == after.items)
        return changes;
    const std::vector<int> matched = matchRows(before.items, after.items);
    const std::vector<bool> stays = stayingRows(matched);
    std::vector<bool> keptBefore(before.items.size(), false);
    for (size_t row = 0; row < matched.size(); ++row) {
        if (stays[row])
            keptBefore[matched[row]] = true;
    }
    changes.removed = runsOfGone(keptBefore);
    std::reverse(changes.removed.begin(), changes.removed.end());
    changes.inserted = runsOfGone(stays);
    return changes;
}
