/*
 * Copies the model's current values into a plain snapshot that can be compared with an earlier
 * one. A field added to the struct must also be filled here, or it keeps its default and never
 * makes two snapshots differ.
 */
#include "ui/window/content_snapshot.h"

#include "model/gallery_model.h"

ContentSnapshot ContentSnapshot::of(const GalleryModel& model) {
    const std::optional<ProjectPage>& page = model.projectPage();
    ContentSnapshot snapshot;
    snapshot.folder = model.folder();
    // Without a project page both fields stay empty, so leaving a page also counts as a change.
    if (page) {
        snapshot.pageProject = page->project;
        snapshot.pageShelf = page->shelf;
    }
    snapshot.projects = model.projects();
    snapshot.position = model.currentPosition();
    snapshot.visibleCount = int(model.visibleImages().size());
    snapshot.selectedCount = model.selectedCount();
    snapshot.showingInspector = model.showingInspector();
    snapshot.errorMessage = model.errorMessage();
    snapshot.showingHelp = model.showingHelp();
    snapshot.groupPrompt = model.groupPrompt();
    snapshot.backHistory = model.backHistory();
    snapshot.forwardHistory = model.forwardHistory();
    snapshot.viewMode = model.viewMode();
    snapshot.hasImages = !model.images().isEmpty();
    snapshot.canZoomIn = model.canZoomIn();
    snapshot.canZoomOut = model.canZoomOut();
    snapshot.isCurrentSelected = model.isCurrentSelected();
    snapshot.likePulse = model.likePulse();
    snapshot.canEdit = model.canEdit();
    // Five items in a multiple selection give 5; without one the count is 0, whatever the list
    // holds.
    snapshot.trashLabelCount = model.isMultiSelection() ? int(model.selectedItems().size()) : 0;
    snapshot.canTrash = model.canTrash();
    snapshot.currentURL = model.currentURL();
    return snapshot;
}
