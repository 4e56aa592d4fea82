#include "ui/commands/command_state.h"

#include "model/gallery_model.h"
#include "platform/paths.h"

#include <algorithm>

namespace {

int unliked(const GalleryModel& model) {
    const QStringList items = model.selectedItems();
    return int(std::count_if(items.begin(), items.end(), [&](const QString& item) {
        return !model.selectedNames().contains(paths::lastComponent(item));
    }));
}

} // namespace

CommandState::CommandState(const GalleryModel& model)
    : folder(model.folder()), currentURL(model.currentURL()), position(model.currentPosition()),
      visibleCount(int(model.visibleImages().size())), hasImages(!model.images().isEmpty()),
      isVideo(model.isVideo()), selectedItemsCount(int(model.selectedItems().size())),
      isMultiSelection(model.isMultiSelection()), likedCount(model.selectedCount()),
      isCurrentSelected(model.isCurrentSelected()), unlikedSelectedCount(unliked(model)),
      likePulse(model.likePulse()), canEdit(model.canEdit()), canTrash(model.canTrash()),
      isSaving(model.isSaving()), onlySelected(model.onlySelected()),
      canUndoAllSelections(model.canUndoAllSelections()), recentFolders(model.recentFolders()),
      backHistory(model.backHistory()), forwardHistory(model.forwardHistory()),
      hasParent(model.parentFolder().has_value()), undoTitle(model.undoTitle()),
      redoTitle(model.redoTitle()), canUndo(model.canUndo()), canRedo(model.canRedo()),
      viewMode(model.viewMode()), canZoomIn(model.canZoomIn()), canZoomOut(model.canZoomOut()),
      zoomed(model.zoom() > 1), canZoomToFit(model.photo() && model.isZoomed()),
      filmstripVisible(model.filmstripVisible()), showingInspector(model.showingInspector()),
      showingHelp(model.showingHelp()), videoOpen(model.editing().video() != nullptr),
      isEditingVideo(model.editing().isEditingVideo()),
      clipSelected(model.editing().selectedClipID().has_value()), projects(model.projects()),
      errorMessage(model.errorMessage()), groupPrompt(model.groupPrompt()) {
    if (const std::optional<ProjectPage>& page = model.projectPage()) {
        pageProject = page->project;
        pageShelf = page->shelf;
    }
}
