/*
 * Turns one project shelf into list rows: row 0 is the import card and row n stands for m_items[n
 * - 1]. The gallery model's willChange triggers the coalescer, which runs refresh(); that compares
 * the shelf's present files with m_items and announces the difference to the views. File cards are
 * answered from m_items rather than the live project, so views see a consistent list until
 * refresh() has announced a change.
 */
#include "ui/viewer/project_page_model.h"

#include "core/gallery_scanner.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/row_changes.h"
#include "model/video_editing.h"
#include "platform/coalescer.h"
#include "ui/common/drag_session.h"

#include <QFileInfo>
#include <QMimeData>

namespace {

// Another project or shelf is another page: its cards replace the old ones at once.
std::optional<QString> pageKey(const GalleryModel& model) {
    const std::optional<ProjectPage>& page = model.projects().projectPage();
    if (!page)
        return std::nullopt;
    // The shelf is part of the key, so going from "a.mp4|visuals" to "a.mp4|music" counts as
    // another page although the project is the same.
    return page->project + (page->shelf == ProjectShelf::music ? "|music" : "|visuals");
}

} // namespace

ProjectPageModel::ProjectPageModel(GalleryModel& model, QObject* parent)
    : QAbstractListModel(parent), m_model(model), m_items(itemsOf(model)),
      m_pageKey(pageKey(model)), m_previewing(model.editing().previewingAudio()),
      m_refresh(new Coalescer([this] { refresh(); }, this)) {
    connect(&model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
}

QStringList ProjectPageModel::itemsOf(const GalleryModel& model) {
    const std::optional<ProjectPage>& page = model.projects().projectPage();
    if (!page)
        return {};
    // A page names its project by the project's video; if no project has that video, the page is
    // empty.
    for (const EditProject& project : model.projects().projects()) {
        if (project.video == page->project)
            return page->shelf == ProjectShelf::music ? project.music() : project.visuals();
    }
    return {};
}

ProjectShelf ProjectPageModel::shelf() const {
    const std::optional<ProjectPage>& page = m_model.projects().projectPage();
    return page ? page->shelf : ProjectShelf::visuals;
}

// Cards come and go one by one; the import card stays first.
void ProjectPageModel::refresh() {
    const QStringList now = itemsOf(m_model);
    const std::optional<QString> key = pageKey(m_model);
    // Compares files without the import card, so the ranges count from the first file and need one
    // added to become rows.
    const RowChanges changes = rowChanges({m_pageKey, m_items}, {key, now});
    m_pageKey = key;
    // The loops below still run after a reset, so this relies on rowChanges giving no ranges along
    // with one.
    if (changes.reset) {
        beginResetModel();
        m_items = now;
        endResetModel();
    }
    // Each range is applied to the list as the earlier removals left it, so the order of the
    // ranges matters. Files 2 to 3 are announced as rows 3 to 4.
    for (const RowRange& range : changes.removed) {
        beginRemoveRows({}, range.first + 1, range.last + 1);
        m_items.remove(range.first, range.last - range.first + 1);
        endRemoveRows();
    }
    // Positions are those of the new list, so lower ones must be filled first. From [a, d] to [a,
    // b, c, d] the range is 1 to 2: rows 2 to 3 are announced, then b goes in at 1 and c at 2.
    for (const RowRange& range : changes.inserted) {
        beginInsertRows({}, range.first + 1, range.last + 1);
        for (int i = range.first; i <= range.last; ++i)
            m_items.insert(i, now[i]);
        endInsertRows();
    }
    // Compared after the row changes, so the rows named in dataChanged belong to the new list.
    // Both the card that stopped and the one that started may need repainting, hence all file
    // cards are reported; with no files there is no row 1 to name.
    const std::optional<QString> previewing = m_model.editing().previewingAudio();
    if (std::exchange(m_previewing, previewing) != previewing && !m_items.isEmpty())
        emit dataChanged(index(1), index(int(m_items.size())), {previewingRole});
}

int ProjectPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size()) + 1;
}

QVariant ProjectPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (index.row() == 0) {
        const bool music = shelf() == ProjectShelf::music;
        switch (role) {
        case kindRole:
            return int(Kind::import);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return music ? tr("Add Music") : tr("Add Videos or Photos");
        case Qt::ToolTipRole:
            return tr("Add videos, photos or music (Ctrl+Shift+I). You can also drop files on "
                      "this page.");
        default:
            return {};
        }
    }
    const QString& path = m_items.at(index.row() - 1);
    switch (role) {
    case kindRole:
        return int(GalleryScanner::isAudio(path) ? Kind::music : Kind::visual);
    case pathRole:
        return path;
    case previewingRole:
        // False for every card while nothing is previewed, as an empty optional equals no path.
        return m_previewing == path;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Drops just the last suffix: "trip.final.mp4" shows as "trip.final", while the tooltip
        // keeps the full name.
        return QFileInfo(path).completeBaseName();
    case Qt::ToolTipRole:
        return QFileInfo(path).fileName();
    default:
        return {};
    }
}

Qt::ItemFlags ProjectPageModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // The import card can be neither selected nor dragged, as it stands for no file.
    if (index.row() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ProjectPageModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), DragSession::privateType()};
}

QMimeData* ProjectPageModel::mimeData(const QModelIndexList& indexes) const {
    QStringList files;
    for (const QModelIndex& index : indexes) {
        if (index.row() > 0)
            files.append(index.data(pathRole).toString());
    }
    return DragSession::mimeData(files);
}
