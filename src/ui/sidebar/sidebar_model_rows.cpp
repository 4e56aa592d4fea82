// How the sidebar's rows follow the model, the search and the folder listings: every change
// becomes insertions, removals or redraws of the rows concerned.
#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/row_changes.h"
#include "platform/paths.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/sidebar/folder_loader.h"
#include "ui/sidebar/sidebar_locations.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_model_row.h"
#include "ui/sidebar/sidebar_open.h"

#include <QHash>

#include <algorithm>

void SidebarModel::refresh() {
    SidebarSnapshot now = SidebarSnapshot::of(m_model);
    if (now == m_shown)
        return;
    const SidebarSnapshot before = std::exchange(m_shown, std::move(now));
    follow(before);
    emit followed(before, m_shown);
}

void SidebarModel::follow(const SidebarSnapshot& before) {
    if (before.trashedCount != m_shown.trashedCount)
        placeTrash();
    if (before.images != m_shown.images) {
        const Row* library = section(Section::library);
        redraw(*childOfKind(*library, Kind::all));
        redraw(*childOfKind(*library, Kind::liked));
        // The open folder's listing changed: its tree rows are listed again.
        if (before.folder == m_shown.folder && m_shown.folder)
            refreshFolder(*m_shown.folder);
    }
    if (before.folder != m_shown.folder) {
        if (before.folder)
            redrawRowsOf(*before.folder);
        if (m_shown.folder)
            redrawRowsOf(*m_shown.folder);
    }
    if (before.projects != m_shown.projects || before.videoURL != m_shown.videoURL)
        placeProjects();
    if (before.recentFolders != m_shown.recentFolders) {
        placeSections();
        syncRoots(Section::recents, rootsOf(Section::recents));
    }
}

QStringList SidebarModel::rootsOf(Section which) const {
    switch (which) {
    case Section::recents:
        return SidebarOpen::recents(m_model.browsing().recentFolders());
    case Section::locations:
        return sidebarLocations();
    case Section::results:
        return m_results;
    default:
        return {};
    }
}

void SidebarModel::placeSections() {
    const bool searching = !m_query.isEmpty();
    placeSection(Section::library, true);
    placeSection(Section::project, true);
    placeSection(Section::results, searching);
    placeSection(Section::recents, !searching && !m_model.browsing().recentFolders().isEmpty());
    placeSection(Section::locations, !searching);
}

void SidebarModel::placeSection(Section which, bool shown) {
    Row* existing = section(which);
    if (existing && !shown) {
        dropRows(*m_top, existing->position, existing->position);
        return;
    }
    if (existing || !shown)
        return;
    int position = 0;
    while (position < int(m_top->children.size()) &&
           m_top->children[size_t(position)]->section < which)
        ++position;
    std::unique_ptr<Row> heading = Row::make(Kind::section, which, m_top.get());
    if (which == Section::library) {
        m_trashBadge = m_model.changes().trashedCount();
        for (const Kind kind : {Kind::newFolder, Kind::trash, Kind::all, Kind::liked}) {
            if (kind != Kind::trash || m_model.changes().trashedCount() >= 1)
                heading->children.push_back(Row::make(kind, which, heading.get()));
        }
    }
    for (size_t i = 0; i < heading->children.size(); ++i)
        heading->children[i]->position = int(i);
    std::vector<std::unique_ptr<Row>> rows;
    rows.push_back(std::move(heading));
    addRows(*m_top, position, std::move(rows));
    if (which == Section::project)
        placeProjects();
    else if (which != Section::library)
        syncRoots(which, rootsOf(which));
}

void SidebarModel::placeTrash() {
    Row& library = *section(Section::library);
    Row* trash = childOfKind(library, Kind::trash);
    const int count = m_model.changes().trashedCount();
    // A row leaving keeps the count it stood with, so that it goes as it was drawn.
    if (trash && count < 1)
        return dropRows(library, trash->position, trash->position);
    m_trashBadge = count;
    if (!trash && count >= 1) {
        std::vector<std::unique_ptr<Row>> rows;
        rows.push_back(Row::make(Kind::trash, Section::library, &library));
        addRows(library, 1, std::move(rows));
    } else if (trash) {
        redraw(*trash);
    }
}

void SidebarModel::syncRoots() {
    for (const Section which : {Section::results, Section::recents, Section::locations})
        syncRoots(which, rootsOf(which));
}

// A root shows once it is known whether it is a folder; that is learnt off the main thread.
void SidebarModel::syncRoots(Section which, const QStringList& paths) {
    Row* heading = section(which);
    if (!heading)
        return;
    m_loader.resolve(paths);
    QStringList known;
    for (const QString& path : paths) {
        if (m_loader.find(path) && !known.contains(path))
            known.append(path);
    }
    const bool results = which == Section::results;
    // Only node rows take part in the sync; the results' note comes and goes around it.
    if (results)
        placeNoResults(*heading, false);
    syncRows(*heading, known, [&](const QString& path) {
        return makeNodeRow(*heading, *m_loader.find(path), path, which);
    });
    if (results)
        placeNoResults(*heading, !m_searching && m_results.isEmpty());
}

void SidebarModel::placeNoResults(Row& results, bool shown) {
    const Row* note = childOfKind(results, Kind::noResults);
    if (note && !shown) {
        dropRows(results, note->position, note->position);
    } else if (!note && shown) {
        std::vector<std::unique_ptr<Row>> rows;
        rows.push_back(Row::make(Kind::noResults, Section::results, &results));
        addRows(results, int(results.children.size()), std::move(rows));
    }
}

void SidebarModel::syncChildren(Row& row) {
    QStringList urls;
    QHash<QString, FolderItem*> nodes;
    for (FolderItem* child : row.node->loaded()) {
        urls.append(child->url());
        nodes.insert(child->url(), child);
    }
    syncRows(row, urls, [&](const QString& url) {
        return makeNodeRow(row, *nodes.value(url), row.root, row.section);
    });
}

// Rows that only change places are moved, not made anew, so that what the view keeps of a row
// (the current row, the selection, an open folder) goes with it.
void SidebarModel::syncRows(Row& parent, const QStringList& keys,
                            const std::function<std::unique_ptr<Row>(const QString&)>& make) {
    QStringList before;
    before.reserve(qsizetype(parent.children.size()));
    for (const auto& child : parent.children)
        before.append(child->key());
    const RowChanges changes = rowChanges({std::nullopt, before}, {std::nullopt, keys});
    QHash<QString, int> arriving;
    for (const RowRange& range : changes.inserted) {
        for (int i = range.first; i <= range.last; ++i)
            ++arriving[keys[i]];
    }
    QMultiHash<QString, Row*> moving;
    for (const RowRange& range : changes.removed)
        dropGone(parent, range, arriving, moving);
    placeMoving(parent, keys, moving);
    addNew(parent, keys, make);
}

// Drops the rows of the range that do not come back; those that do are left to move.
void SidebarModel::dropGone(Row& parent, const RowRange& range, QHash<QString, int>& arriving,
                            QMultiHash<QString, Row*>& moving) {
    int goneTo = -1;
    for (int i = range.last; i >= range.first - 1; --i) {
        Row* row = i >= range.first ? parent.children[size_t(i)].get() : nullptr;
        int* comes = row ? &arriving[row->key()] : nullptr;
        if (comes && *comes > 0) {
            --*comes;
            moving.insert(row->key(), row);
        } else if (row) {
            goneTo = goneTo < 0 ? i : goneTo;
            continue;
        }
        if (goneTo >= 0)
            dropRows(parent, i + 1, goneTo);
        goneTo = -1;
    }
}

// Each moving row goes right after the row that comes before it in keys; the others stay.
void SidebarModel::placeMoving(Row& parent, const QStringList& keys,
                               QMultiHash<QString, Row*>& moving) {
    std::vector<Row*> staying;
    for (const auto& child : parent.children) {
        if (!moving.contains(child->key(), child.get()))
            staying.push_back(child.get());
    }
    size_t nextStaying = 0;
    int next = 0;
    for (const QString& key : keys) {
        const auto mover = moving.find(key);
        if (mover != moving.end()) {
            next = moveRow(parent, (*mover)->position, next);
            moving.erase(mover);
        } else if (nextStaying < staying.size() && staying[nextStaying]->key() == key) {
            next = staying[nextStaying++]->position + 1;
        }
    }
}

// Moves the row to the place before the row now at to; gives the place after it.
int SidebarModel::moveRow(Row& parent, int from, int to) {
    if (from == to)
        return to + 1;
    const QModelIndex index = indexOf(parent);
    beginMoveRows(index, from, from, index, to);
    auto& children = parent.children;
    if (from > to)
        std::rotate(children.begin() + to, children.begin() + from, children.begin() + from + 1);
    else
        std::rotate(children.begin() + from, children.begin() + from + 1, children.begin() + to);
    for (int i = std::min(from, to); i <= std::max(from, to - 1); ++i)
        children[size_t(i)]->position = i;
    endMoveRows();
    return from > to ? to + 1 : to;
}

// The rows whose keys were not there before come in at their places.
void SidebarModel::addNew(Row& parent, const QStringList& keys,
                          const std::function<std::unique_ptr<Row>(const QString&)>& make) {
    int at = 0;
    for (int i = 0; i < keys.size();) {
        if (at < int(parent.children.size()) && parent.children[size_t(at)]->key() == keys[i]) {
            ++at;
            ++i;
            continue;
        }
        std::vector<std::unique_ptr<Row>> rows;
        for (; i < keys.size() &&
               !(at < int(parent.children.size()) && parent.children[size_t(at)]->key() == keys[i]);
             ++i)
            rows.push_back(make(keys[i]));
        const int count = int(rows.size());
        addRows(parent, at, std::move(rows));
        at += count;
    }
}

std::unique_ptr<SidebarModel::Row> SidebarModel::makeNodeRow(Row& parent, FolderItem& node,
                                                             const QString& root, Section which) {
    std::unique_ptr<Row> row = Row::make(Kind::node, which, &parent);
    row->node = &node;
    row->root = root;
    remember(*row);
    if (!node.isFolder())
        m_marks.mark(node.url());
    for (FolderItem* child : node.loaded()) {
        row->children.push_back(makeNodeRow(*row, *child, root, which));
        row->children.back()->position = int(row->children.size()) - 1;
    }
    return row;
}

void SidebarModel::addRows(Row& parent, int first, std::vector<std::unique_ptr<Row>> rows) {
    if (rows.empty())
        return;
    beginInsertRows(indexOf(parent), first, first + int(rows.size()) - 1);
    parent.children.insert(parent.children.begin() + first, std::make_move_iterator(rows.begin()),
                           std::make_move_iterator(rows.end()));
    for (size_t i = size_t(first); i < parent.children.size(); ++i) {
        parent.children[i]->parent = &parent;
        parent.children[i]->position = int(i);
    }
    endInsertRows();
}

void SidebarModel::dropRows(Row& parent, int first, int last) {
    beginRemoveRows(indexOf(parent), first, last);
    for (int i = first; i <= last; ++i)
        forget(*parent.children[size_t(i)]);
    parent.children.erase(parent.children.begin() + first, parent.children.begin() + last + 1);
    for (size_t i = size_t(first); i < parent.children.size(); ++i)
        parent.children[i]->position = int(i);
    endRemoveRows();
}

void SidebarModel::remember(Row& row) {
    m_rowsOfNode.insert(row.node, &row);
}

void SidebarModel::forget(Row& row) {
    if (row.node)
        m_rowsOfNode.remove(row.node, &row);
    for (const auto& child : row.children)
        forget(*child);
}

void SidebarModel::redraw(const Row& row) {
    const QModelIndex index = indexOf(row);
    emit dataChanged(index, index);
}

void SidebarModel::redrawRowsOf(const QString& url) {
    if (const FolderItem* node = m_loader.find(url)) {
        for (const Row* row : m_rowsOfNode.values(node))
            redraw(*row);
    }
}

// Every row of the node takes the new children. A folder listed with nothing to show loses its
// disclosure mark: a tree view repaints a redrawn row's item only, leaving the mark beside it on
// screen, so it is told of a new layout, which repaints the whole tree.
void SidebarModel::listed(FolderItem* node) {
    const QList<Row*> rows = m_rowsOfNode.values(node);
    for (Row* row : rows) {
        syncChildren(*row);
        redraw(*row);
    }
    if (rows.isEmpty() || node->state() != FolderItem::Children::none)
        return;
    QList<QPersistentModelIndex> leaves;
    for (const Row* row : rows)
        leaves.append(indexOf(*row));
    emit layoutAboutToBeChanged(leaves);
    emit layoutChanged(leaves);
}

// Folders the sidebar showed listed are listed again now; others when they are next shown.
void SidebarModel::refreshFolder(const QString& folder) {
    m_loader.refresh(folder);
    FolderItem* node = m_loader.find(paths::standardized(folder));
    if (node && node->state() != FolderItem::Children::notLoaded && m_rowsOfNode.contains(node))
        m_loader.children(*node);
}
