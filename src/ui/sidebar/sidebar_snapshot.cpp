/*
 * Reads the browsing, changes, projects, files and likes parts of the model in one pass and keeps
 * the answers by value, so that two snapshots can be compared later.
 */
#include "ui/sidebar/sidebar_snapshot.h"

#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/projects.h"

// A new field needs a line here as well as in the struct. Without it the field keeps its default
// in each snapshot, the comparison never sees a difference in it, and the rows do not follow its
// changes.
SidebarSnapshot SidebarSnapshot::of(const GalleryModel& model) {
    SidebarSnapshot s;
    s.folder = model.browsing().folder();
    s.images = model.browsing().images();
    // The open video is the current item while it is a video.
    if (model.browsing().isVideo())
        s.videoURL = model.browsing().currentURL();
    s.trashedCount = model.changes().trashedCount();
    s.projects = model.projects().projects();
    s.renaming = model.files().renaming();
    s.renamingInSidebar = model.files().renamingInSidebar();
    s.renamingRow = model.files().renamingRow();
    s.destination = model.likes().destination();
    s.recentFolders = model.browsing().recentFolders();
    s.recentDestinations = model.likes().recentDestinations();
    s.onlySelected = model.browsing().onlySelected();
    s.treeChanges = model.files().treeChanges();
    s.lastRename = model.files().lastRename();
    s.renamingProject = model.files().renamingProject();
    s.canUndoAllSelections = model.likes().canUndoAllSelections();
    return s;
}
