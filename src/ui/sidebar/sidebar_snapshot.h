#pragma once

#include "model/edit_project.h"
#include "model/rename_event.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class GalleryModel;

// The model values the sidebar shows, as a plain value. The sidebar's rows follow the model only
// when a fresh snapshot differs from the last one, so moving to the next photo, zooming or a
// status message touches no row. The whole listing takes part, so that every change of the open
// folder's items reaches the All row's count.
struct SidebarSnapshot {
    std::optional<QString> folder;
    QStringList images;
    std::optional<QString> videoURL;
    int trashedCount = 0;
    QList<EditProject> projects;
    std::optional<QString> renaming;
    bool renamingInSidebar = false;
    std::optional<QString> renamingRow;
    std::optional<QString> destination;
    QStringList recentFolders;
    QStringList recentDestinations;
    bool onlySelected = false;
    int treeChanges = 0;
    std::optional<RenameEvent> lastRename;
    std::optional<QString> renamingProject;
    bool canUndoAllSelections = false;

    // Main thread: reads the model.
    static SidebarSnapshot of(const GalleryModel& model);

    bool operator==(const SidebarSnapshot&) const = default;
};
