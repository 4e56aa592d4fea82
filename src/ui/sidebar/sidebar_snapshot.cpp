#include "ui/sidebar/sidebar_snapshot.h"

#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/projects.h"

SidebarSnapshot SidebarSnapshot::of(const GalleryModel& model) {
    SidebarSnapshot s;
    s.folder = model.folder();
    s.images = model.images();
    // The open video is the current item while it is a video.
    if (model.isVideo())
        s.videoURL = model.currentURL();
    s.trashedCount = model.changes().trashedCount();
    s.projects = model.projects().projects();
    s.renaming = model.renaming();
    s.renamingInSidebar = model.renamingInSidebar();
    s.renamingRow = model.renamingRow();
    s.destination = model.destination();
    s.recentFolders = model.recentFolders();
    s.recentDestinations = model.recentDestinations();
    s.onlySelected = model.onlySelected();
    s.treeChanges = model.treeChanges();
    s.lastRename = model.lastRename();
    s.renamingProject = model.renamingProject();
    s.canUndoAllSelections = model.canUndoAllSelections();
    return s;
}
