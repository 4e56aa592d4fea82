/*
 * Copies the model's facts into a CommandState, so that titles, keys and rules are worked out from
 * values rather than from the live model. The constructor fills most fields from the model's
 * parts, then readVideo() overwrites the defaults of the video fields, and the project page's
 * fields follow if a page is open. What is not written here keeps the default given in the header.
 */
#include "ui/commands/command_state.h"

#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/paths.h"
#include "video/video_controller.h"

#include <algorithm>

namespace {

// The selection holds paths and the likes hold names, so each path is cut to its last component
// before the lookup. With three items selected and one of them liked the count is 2.
int unliked(const GalleryModel& model) {
    const QStringList items = model.browsing().selectedItems();
    return int(std::count_if(items.begin(), items.end(), [&](const QString& item) {
        return !model.likes().selectedNames().contains(paths::lastComponent(item));
    }));
}

void readVideo(CommandState& state, const VideoEditing& editing) {
    const OpenVideo* video = editing.video();
    // The editor answers these with or without an open video. Everything after the null check
    // needs the video itself and otherwise stays at its default.
    state.playbackSpeed = editing.playbackSpeed();
    state.canCut = editing.canCut();
    state.canEditSequence = editing.canEditSequence();
    state.canPasteSegment = editing.canPasteSegment();
    if (!video)
        return;
    state.video = video;
    state.videoFailed = video->failed();
    state.isPlaying = video->isPlaying();
    state.videoAudioMuted = video->edit().videoAudioMuted;
    // For another kind of OpenVideo isMuted and isEdited stay false.
    if (const auto* controller = qobject_cast<const VideoController*>(video)) {
        state.isMuted = controller->isMuted();
        // Until the file has loaded there is no edit to tell from the file.
        state.isEdited = controller->sourceDuration() > 0 && controller->isEdited();
    }
    const std::optional<Segment> segment = editing.selectedSegment();
    state.hasSelectedSegment = segment.has_value();
    state.hasSelectedAudio = video->selectedAudio().has_value();
    state.segmentCount = int(video->edit().segments.size());
    // A segment with a url comes from another file. With nothing selected this is false as well.
    state.ownSegmentSelected = segment && !segment->url;
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order written here,
// so a new field belongs at the same place in both.
CommandState::CommandState(const GalleryModel& model)
    : folder(model.browsing().folder()), currentURL(model.browsing().currentURL()),
      position(model.browsing().currentPosition()),
      visibleCount(int(model.browsing().visibleImages().size())),
      hasImages(!model.browsing().images().isEmpty()), isVideo(model.browsing().isVideo()),
      selectedItemsCount(int(model.browsing().selectedItems().size())),
      isMultiSelection(model.browsing().isMultiSelection()),
      likedCount(model.browsing().selectedCount()),
      isCurrentSelected(model.browsing().isCurrentSelected()), unlikedSelectedCount(unliked(model)),
      likePulse(model.likes().likePulse()), canEdit(model.canEdit()), canTrash(model.canTrash()),
      isSaving(model.changes().isSaving()), onlySelected(model.browsing().onlySelected()),
      canUndoAllSelections(model.likes().canUndoAllSelections()),
      recentFolders(model.browsing().recentFolders()), backHistory(model.browsing().backHistory()),
      forwardHistory(model.browsing().forwardHistory()),
      hasParent(model.browsing().parentFolder().has_value()),
      undoTitle(model.changes().undoTitle()), redoTitle(model.changes().redoTitle()),
      canUndo(model.changes().canUndo()), canRedo(model.changes().canRedo()),
      viewMode(model.view().viewMode()), canZoomIn(model.view().canZoomIn()),
      canZoomOut(model.view().canZoomOut()), zoomed(model.view().zoom() > 1),
      canZoomToFit(model.browsing().photo() && model.view().isZoomed()),
      filmstripVisible(model.view().filmstripVisible()),
      showingInspector(model.view().showingInspector()), showingHelp(model.view().showingHelp()),
      videoOpen(model.editing().video() != nullptr),
      isEditingVideo(model.editing().isEditingVideo()),
      clipSelected(model.editing().selectedClipID().has_value()),
      projects(model.projects().projects()), errorMessage(model.view().errorMessage()),
      groupPrompt(model.files().groupPrompt()) {
    readVideo(*this, model.editing());
    if (const std::optional<ProjectPage>& page = model.projects().projectPage()) {
        pageProject = page->project;
        pageShelf = page->shelf;
    }
}
