#pragma once

#include "model/edit_project.h"
#include "model/view_mode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class GalleryModel;

// Every fact of the model that a command's title, keys, enabled or checked state depends on, and
// what the window frame shows besides (its title and alerts), as one value. Two snapshots compare
// without touching the model, so menus, toolbar and frame change only when one of these facts did.
struct CommandState {
    // The open folder and its items.
    std::optional<QString> folder;
    std::optional<QString> currentURL;
    // 1-based place of the current item among the visible ones; 0 for none.
    int position = 0;
    int visibleCount = 0;
    // The folder lists anything at all, whatever the filter shows.
    bool hasImages = false;
    bool isVideo = false;

    // Selection and likes.
    int selectedItemsCount = 0;
    bool isMultiSelection = false;
    // How many items of the folder are liked.
    int likedCount = 0;
    bool isCurrentSelected = false;
    // How many of the selected items are not liked yet.
    int unlikedSelectedCount = 0;
    int likePulse = 0;
    bool canEdit = false;
    bool canTrash = false;
    bool isSaving = false;
    bool onlySelected = false;
    bool canUndoAllSelections = false;

    // Folders visited.
    QStringList recentFolders;
    QStringList backHistory;
    QStringList forwardHistory;
    bool hasParent = false;

    QString undoTitle;
    QString redoTitle;
    bool canUndo = false;
    bool canRedo = false;
    // The focused text field has typing of its own to undo, or to redo. The window knows it, not
    // the model: a snapshot of the model leaves both false, and the menu bar sets them on its own.
    bool typingToUndo = false;
    bool typingToRedo = false;

    // The view.
    ViewMode viewMode = ViewMode::single;
    bool canZoomIn = false;
    bool canZoomOut = false;
    bool zoomed = false;
    // A photo is shown, zoomed.
    bool canZoomToFit = false;
    bool filmstripVisible = false;
    bool showingInspector = false;
    bool showingHelp = false;

    // The video open in the viewer, and its editor.
    bool videoOpen = false;
    // Which video it is, so that the next one differs; never read through.
    const void* video = nullptr;
    bool videoFailed = false;
    bool isPlaying = false;
    bool isMuted = false;
    // Its own sound is detached onto the audio lane.
    bool videoAudioMuted = false;
    // Its edit is not the file as it is.
    bool isEdited = false;
    bool isEditingVideo = false;
    bool canCut = false;
    bool canEditSequence = false;
    float playbackSpeed = 1;
    bool hasSelectedSegment = false;
    bool hasSelectedAudio = false;
    int segmentCount = 0;
    bool canPasteSegment = false;
    // The selected segment is a piece of the open video itself, not of a file brought in.
    bool ownSegmentSelected = false;

    bool clipSelected = false;

    // The project page, the alerts.
    std::optional<QString> pageProject;
    std::optional<ProjectShelf> pageShelf;
    QList<EditProject> projects;
    std::optional<QString> errorMessage;
    std::optional<QStringList> groupPrompt;

    // The snapshot of nothing.
    CommandState() = default;
    // The snapshot of the model now; reads only. Main thread.
    explicit CommandState(const GalleryModel& model);

    bool hasCurrent() const { return currentURL.has_value(); }
    bool canGoPrevious() const { return position >= 2; }
    bool canGoNext() const { return position < visibleCount; }

    bool operator==(const CommandState&) const = default;
};
