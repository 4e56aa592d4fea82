/*
 * Reads the model once and turns it into a MenuState, the plain value from which menu titles and
 * enabled states are set. Most facts are copied straight from the model's getters; the like title
 * and a few conditions, such as whether there is a next item, are worked out here.
 */
#include "app/menu_state.h"

#include "model/gallery_model.h"
#include "platform/paths.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// MenuState is no QObject and has no tr of its own, so this one supplies the translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("MenuState", text);
}

// With several items selected the command likes those not liked yet, or unlikes all of them
// when every one is liked; the title says which, with its count.
QString likeTitle(const GalleryModel& model) {
    if (!model.isMultiSelection())
        return model.isCurrentSelected() ? tr("Unlike") : tr("Like");
    const QStringList items = model.selectedItems();
    // The selected items are paths while the liked ones are held as bare names, so the last
    // component is what gets compared.
    const auto unliked = std::count_if(items.begin(), items.end(), [&](const QString& item) {
        return !model.selectedNames().contains(paths::lastComponent(item));
    });
    // Of five selected items with two liked, three are left and the title is "Like 3 Items"; with
    // all five liked it is "Unlike 5 Items".
    if (unliked > 0)
        return tr("Like %1 Items").arg(unliked);
    return tr("Unlike %1 Items").arg(items.size());
}

} // namespace

// The leading :: on likeTitle picks the function above, which the member of the same name would
// otherwise hide. Positions count from 1: at 1 of 5 there is a next item but no previous one, and
// at 5 of 5 the reverse. The video is kept as a bare address, good for comparing but not for use.
MenuState::MenuState(const GalleryModel& model)
    : likeTitle(::likeTitle(model)), selectedItemsCount(int(model.selectedItems().size())),
      isMultiSelection(model.isMultiSelection()), recentFolders(model.recentFolders()),
      folder(model.folder()), hasCurrent(model.currentURL().has_value()),
      isSaving(model.isSaving()), undoTitle(model.undoTitle()), redoTitle(model.redoTitle()),
      canUndo(model.canUndo()), canRedo(model.canRedo()), hasImages(!model.images().isEmpty()),
      viewMode(model.viewMode()), canZoomIn(model.canZoomIn()), canZoomOut(model.canZoomOut()),
      canZoomToFit(model.photo() && model.isZoomed()), filmstripVisible(model.filmstripVisible()),
      showingInspector(model.showingInspector()), canEdit(model.canEdit()),
      isVideo(model.isVideo()), canGoPrevious(model.currentPosition() >= 2),
      canGoNext(model.currentPosition() < model.visibleImages().size()), canTrash(model.canTrash()),
      onlySelected(model.onlySelected()), canUndoAllSelections(model.canUndoAllSelections()),
      video(model.video().get()), playbackSpeed(model.playbackSpeed()),
      isEditingVideo(model.isEditingVideo()), hasBack(!model.backHistory().isEmpty()),
      hasForward(!model.forwardHistory().isEmpty()), hasParent(model.parentFolder().has_value()) {}
