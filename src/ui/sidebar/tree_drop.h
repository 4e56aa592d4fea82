#pragma once

#include "ui/sidebar/row_drop_zone.h"
#include "ui/sidebar/sidebar_item.h"
#include "ui/sidebar/tree_gap.h"

#include <QList>
#include <QStringList>

#include <optional>

class GalleryModel;
class QMimeData;
class QObject;

// A drop of files on a row of the folder tree. Only drags that began in the application are
// taken. Onto a folder row the files move into that folder; between file rows they take that
// place in the folder's own order, moving in first when they come from elsewhere.
class TreeDrop {
public:
    struct Outcome {
        // The drop found a place; what the model then did or refused is the model's to tell.
        bool taken = false;
        // After an arrangement that went ahead: the dropped files' rows in their new folder.
        QList<SidebarItem> highlighted;
    };

    // row: the tree row under the pointer. files: the files of the folder the row lies in, in the
    // tree's order; none while that folder is not listed yet.
    TreeDrop(SidebarItem::Node row, std::optional<QStringList> files);

    // The gap for the pointer in that half of the row, while the paths are dragged; none where
    // they may not go: onto a dragged row, into the folder they all lie in, or next to one of
    // them.
    std::optional<TreeGap> place(const QStringList& dragged, RowDropZone::Half half) const;
    std::optional<TreeGap> place(const QMimeData& data, const QObject* source,
                                 RowDropZone::Half half) const;

    // Carries out a drop of the paths, in drag order, at the gap.
    Outcome perform(GalleryModel& model, const QStringList& dropped, const TreeGap& gap) const;
    // The drop of the drag's data in that half of the row: placed, then performed.
    Outcome drop(GalleryModel& model, const QMimeData& data, const QObject* source,
                 RowDropZone::Half half) const;

    // The folder's file names after the drop: the listed names with the dropped names, in drop
    // order, at the gap and nowhere else. A file from elsewhere keeps its name when it moves in.
    static QStringList arrangement(const QStringList& listedNames, const QStringList& dropped,
                                   const TreeGap& gap);

private:
    SidebarItem fileRow(const QString& path) const;
    QString folderOfRow() const;

    SidebarItem::Node m_row;
    std::optional<QStringList> m_files;
};
