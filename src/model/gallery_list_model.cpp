/*
 * Presents the browsed list to Qt item views as rows of paths with liked, current and selected
 * marks. A change signal from the gallery model triggers the coalescer, whose refresh takes a new
 * snapshot and compares it with the one on show. The outcome is either a full reset or row
 * removals and insertions followed by redraws of changed marks. Rows are kept apart from the
 * snapshot, because they must pass through each intermediate state while the snapshot already
 * holds the final one.
 */
#include "model/gallery_list_model.h"

#include "core/display_names.h"
#include "core/gallery_scanner.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/row_changes.h"
#include "platform/coalescer.h"

#include <utility>

GalleryListModel::GalleryListModel(GalleryModel& model, QObject* parent)
    : QAbstractListModel(parent), m_model(&model), m_shown(read(model)),
      m_rows(m_shown.list.visible), m_refresh(new Coalescer([this] { refresh(); }, this)) {
    connect(&model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
}

int GalleryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GalleryListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& url = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayNames::name(url);
    case Qt::AccessibleDescriptionRole:
        return m_shown.list.isLiked(url) ? tr("Liked") : QString();
    case pathRole:
        return url;
    case isVideoRole:
        return GalleryScanner::isVideo(url);
    case likedRole:
        return m_shown.list.isLiked(url);
    case currentRole:
        return m_shown.current == url;
    case selectedRole:
        return m_shown.selection.contains(url);
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{pathRole, "path"},
                  {isVideoRole, "isVideo"},
                  {likedRole, "liked"},
                  {currentRole, "current"},
                  {selectedRole, "selected"}});
    return names;
}

void GalleryListModel::thumbnailArrived(const QString& path) {
    // The position comes from the snapshot and is used as a row number, which holds only while the
    // rows match the snapshot's visible list, as they do between refreshes.
    if (const std::optional<int> row = m_shown.list.position(path)) {
        const QModelIndex cell = index(*row);
        emit dataChanged(cell, cell, {Qt::DecorationRole});
    }
}

GalleryListModel::Shown GalleryListModel::read(const GalleryModel& model) {
    return {model.browsing().folder(), model.browsing().browsingList(),
            model.browsing().currentURL(), model.browsing().selection()};
}

void GalleryListModel::refresh() {
    if (!m_model)
        return;
    Shown next = read(*m_model);
    const RowChanges changes =
        rowChanges({m_shown.folder, m_shown.list.visible}, {next.folder, next.list.visible});
    // Rows and snapshot are replaced together inside the reset; views then read everything again,
    // so no redraw follows.
    if (changes.reset) {
        beginResetModel();
        m_shown = std::move(next);
        m_rows = m_shown.list.visible;
        endResetModel();
        return;
    }
    // The new snapshot goes in first: moving rows takes the inserted paths from it, and a view
    // reading marks meanwhile gets the new ones. The old one is kept for the redraw.
    const Shown before = std::exchange(m_shown, std::move(next));
    moveRows(changes);
    redrawChangedRows(before);
}

// Each range counts rows as the earlier steps left them. From A B C D to A X C, removing 3 and
// then 1 leaves A C, and inserting at 1 gives A X C. Insertions index the final list directly, so
// they must run from front to back.
void GalleryListModel::moveRows(const RowChanges& changes) {
    for (const RowRange& range : changes.removed) {
        beginRemoveRows({}, range.first, range.last);
        m_rows.remove(range.first, range.last - range.first + 1);
        endRemoveRows();
    }
    const QStringList& target = m_shown.list.visible;
    for (const RowRange& range : changes.inserted) {
        beginInsertRows({}, range.first, range.last);
        m_rows.insert(range.first, range.last - range.first + 1, QString());
        for (int row = range.first; row <= range.last; ++row)
            m_rows[row] = target[row];
        endInsertRows();
    }
}

// Rows that were just inserted are read afresh by the views and need no redraw.
void GalleryListModel::redrawChangedRows(const Shown& before) {
    // Likes and selection can change on many rows at once, so every row is compared; a change of
    // the current item alone touches at most two.
    const bool marksChanged =
        before.list.likedNames != m_shown.list.likedNames || before.selection != m_shown.selection;
    if (marksChanged) {
        for (int row = 0; row < m_rows.size(); ++row)
            redraw(row, before);
        return;
    }
    if (before.current == m_shown.current)
        return;
    for (const std::optional<QString>& url : {before.current, m_shown.current}) {
        if (url) {
            if (const std::optional<int> row = m_shown.list.position(*url))
                redraw(*row, before);
        }
    }
}

void GalleryListModel::redraw(int row, const Shown& before) {
    const QString& url = m_rows[row];
    if (!before.list.index.contains(url))
        return;
    QList<int> roles;
    if (before.list.isLiked(url) != m_shown.list.isLiked(url))
        roles.append(likedRole);
    if ((before.current == url) != (m_shown.current == url))
        roles.append(currentRole);
    if (before.selection.contains(url) != m_shown.selection.contains(url))
        roles.append(selectedRole);
    if (roles.isEmpty())
        return;
    const QModelIndex cell = index(row);
    emit dataChanged(cell, cell, roles);
}
