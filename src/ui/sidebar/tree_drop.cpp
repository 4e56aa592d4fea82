/*
 * Works out where dragged files may land on a tree row, and carries the landing out on the model.
 * A drop runs in two stages: place() turns the half of the row into a gap without changing
 * anything, and perform() turns that gap into a move or a new order of names. Both stages must get
 * the same dragged paths, because place() refuses gaps that perform() does not check again.
 */
#include "ui/sidebar/tree_drop.h"

#include "model/files.h"
#include "model/gallery_model.h"
#include "platform/paths.h"
#include "ui/common/drag_session.h"

#include <QSet>

#include <algorithm>

namespace {

// For membership tests only: a set loses the drag order, so perform() and arrangement() work from
// the list instead.
QSet<QString> standardizedSet(const QStringList& files) {
    QSet<QString> set;
    for (const QString& file : files)
        set.insert(paths::standardized(file));
    return set;
}

std::optional<QString> nameOf(const std::optional<SidebarItem>& row) {
    if (!row || !row->asNode())
        return std::nullopt;
    return paths::lastComponent(row->asNode()->url);
}

} // namespace

TreeDrop::TreeDrop(SidebarItem::Node row, std::optional<QStringList> files)
    : m_row(std::move(row)), m_files(std::move(files)) {}

// Section and root come from the row under the pointer, so neighbours and highlighted rows belong
// to the same branch of the tree as that row.
SidebarItem TreeDrop::fileRow(const QString& path) const {
    return SidebarItem::node({m_row.section, m_row.root, path, false});
}

QString TreeDrop::folderOfRow() const {
    return paths::parent(paths::standardized(m_row.url));
}

std::optional<TreeGap> TreeDrop::place(const QStringList& dragged, RowDropZone::Half half) const {
    const QSet<QString> moving = standardizedSet(dragged);
    const QString url = paths::standardized(m_row.url);
    const SidebarItem self = SidebarItem::node(m_row);
    if (moving.isEmpty() || moving.contains(url))
        return std::nullopt;
    if (m_row.isFolder) {
        // One file from another folder is enough. Over folder /a, dragging /a/x and /b/y is
        // accepted, while /a/x alone has nowhere to go.
        const bool fromElsewhere = std::any_of(moving.begin(), moving.end(), [&](const QString& f) {
            return paths::parent(f) != url;
        });
        return fromElsewhere ? std::optional(TreeGap{{}, {}, self, self}) : std::nullopt;
    }
    const bool upper = half == RowDropZone::Half::upper;
    const qsizetype at = m_files ? m_files->indexOf(m_row.url) : -1;
    // Not among the listed files (or none listed yet): the gap is at the row itself.
    if (at < 0)
        return upper ? TreeGap{{}, self, {}, self} : TreeGap{self, {}, {}, self};
    // With files a, b, c and the pointer on b, the upper half gives the gap a|b and the lower half
    // b|c. The upper half of a has no previous file and the lower half of c no next one, so that
    // side stays unset.
    std::optional<QString> previous;
    std::optional<QString> next;
    if (upper) {
        if (at > 0)
            previous = m_files->at(at - 1);
        next = m_row.url;
    } else {
        previous = m_row.url;
        if (at + 1 < m_files->size())
            next = m_files->at(at + 1);
    }
    // A line beside a dragged file would leave it where it is.
    for (const std::optional<QString>& neighbour : {previous, next}) {
        // With a, b, c listed and b dragged, the lower half of a is refused because b is next, but
        // the upper half of a is a real move.
        if (neighbour && moving.contains(paths::standardized(*neighbour)))
            return std::nullopt;
    }
    TreeGap gap{{}, {}, {}, self};
    if (previous)
        gap.above = fileRow(*previous);
    if (next)
        gap.below = fileRow(*next);
    return gap;
}

std::optional<TreeGap> TreeDrop::place(const QMimeData& data, const QObject* source,
                                       RowDropZone::Half half) const {
    const std::optional<QStringList> dragged = DragSession::dragged(data, source);
    return dragged ? place(*dragged, half) : std::nullopt;
}

QStringList TreeDrop::arrangement(const QStringList& listedNames, const QStringList& dropped,
                                  const TreeGap& gap) {
    QStringList names;
    for (const QString& file : dropped)
        names.append(paths::lastComponent(paths::standardized(file)));
    // Dropped files that lie here move to the gap. A file from elsewhere keeps its name when it
    // moves in, and the model refuses the arrangement when that name is taken here: a listed name
    // equal to it is one the listing still shows though it is gone, and leaves with it.
    QStringList order;
    // Dropped names go out before the gap is looked up, so the index below counts positions in the
    // shortened list.
    for (const QString& name : listedNames) {
        if (!names.contains(name))
            order.append(name);
    }
    // The row below decides first, then the row above, and with neither in the list the names go
    // to the end. Listed a, b, c, d with d dropped between a and b: the order shrinks to a, b, c,
    // b is at 1, and the result is a, d, b, c.
    qsizetype index = order.size();
    if (const std::optional<QString> below = nameOf(gap.below); below && order.contains(*below))
        index = order.indexOf(*below);
    else if (const std::optional<QString> above = nameOf(gap.above);
             above && order.contains(*above))
        index = order.indexOf(*above) + 1;
    // Adding i keeps the drop order: x and y dropped at index 1 land at 1 and 2.
    for (qsizetype i = 0; i < names.size(); ++i)
        order.insert(index + i, names.at(i));
    return order;
}

TreeDrop::Outcome TreeDrop::perform(GalleryModel& model, const QStringList& dropped,
                                    const TreeGap& gap) const {
    if (m_row.isFolder || gap.into) {
        model.files().moveFiles(dropped, m_row.url);
        return {true, {}};
    }
    const QString folder = folderOfRow();
    QStringList listedNames;
    // Without a listing this stays empty, and the arrangement holds the dropped names alone.
    for (const QString& file : m_files.value_or(QStringList()))
        listedNames.append(paths::lastComponent(file));
    if (!model.files().arrange(dropped, folder, arrangement(listedNames, dropped, gap)))
        return {true, {}};
    Outcome outcome{true, {}};
    // The rows are built from the destination folder, since a dropped path may still name the
    // folder the file came from.
    for (const QString& file : dropped)
        outcome.highlighted.append(
            fileRow(paths::appending(folder, paths::lastComponent(paths::standardized(file)))));
    return outcome;
}

TreeDrop::Outcome TreeDrop::drop(GalleryModel& model, const QMimeData& data, const QObject* source,
                                 RowDropZone::Half half) const {
    // The drag is read once, so placing and performing see the same list.
    const std::optional<QStringList> dragged = DragSession::dragged(data, source);
    if (!dragged)
        return {};
    const std::optional<TreeGap> gap = place(*dragged, half);
    if (!gap)
        return {};
    return perform(model, *dragged, *gap);
}
