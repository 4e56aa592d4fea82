#include "ui/commands/command_state.h"

#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/view_state.h"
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
      isSaving(model.changes().isSaving()), onlySelected(model.onlySelected()),
      canUndoAllSelections(model.canUndoAllSelections()), recentFolders(model.recentFolders()),
      backHistory(model.backHistory()), forwardHistory(model.forwardHistory()),
      hasParent(model.parentFolder().has_value()), undoTitle(model.changes().undoTitle()),
      redoTitle(model.changes().redoTitle()), canUndo(model.changes().canUndo()),
      canRedo(model.changes().canRedo()), viewMode(model.view().viewMode()),
      canZoomIn(model.view().canZoomIn()), canZoomOut(model.view().canZoomOut()),
      zoomed(model.view().zoom() > 1), canZoomToFit(model.photo() && model.view().isZoomed()),
      filmstripVisible(model.view().filmstripVisible()),
      showingInspector(model.view().showingInspector()), showingHelp(model.view().showingHelp()),
      videoOpen(model.editing().video() != nullptr),
      isEditingVideo(model.editing().isEditingVideo()),
      clipSelected(model.editing().selectedClipID().has_value()),
      projects(model.projects().projects()), errorMessage(model.view().errorMessage()),
      groupPrompt(model.groupPrompt()) {
    if (const std::optional<ProjectPage>& page = model.projects().projectPage()) {
        pageProject = page->project;
        pageShelf = page->shelf;
    }
}
