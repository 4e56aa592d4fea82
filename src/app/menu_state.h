#pragma once

#include "model/view_mode.h"

#include <QString>
#include <QStringList>

#include <optional>

class GalleryModel;

// Every fact of the model that a menu title, check mark or enabled state depends on, as one
// value: two snapshots compare without touching the model, so the menus change only when one of
// these facts did.
struct MenuState {
    // "Like", "Unlike", or the count forms while several items are selected.
    QString likeTitle;
    int selectedItemsCount = 0;
    bool isMultiSelection = false;
    QStringList recentFolders;
    std::optional<QString> folder;
    bool hasCurrent = false;
    bool isSaving = false;
    QString undoTitle;
    QString redoTitle;
    bool canUndo = false;
    bool canRedo = false;
    bool canPasteSegment = false;
    bool canEditSequence = false;
    // The folder lists anything at all, whatever the filter shows.
    bool hasImages = false;
    ViewMode viewMode = ViewMode::single;
    bool canZoomIn = false;
    bool canZoomOut = false;
    // A photo is shown, zoomed.
    bool canZoomToFit = false;
    bool filmstripVisible = false;
    bool showingInspector = false;
    bool canEdit = false;
    bool isVideo = false;
    bool canGoPrevious = false;
    bool canGoNext = false;
    bool canTrash = false;
    bool onlySelected = false;
    bool canUndoAllSelections = false;
    // Which video controller is open, by identity only: the snapshot keeps none alive.
    const void* video = nullptr;
    float playbackSpeed = 1;
    bool isEditingVideo = false;
    bool canCut = false;
    bool hasBack = false;
    bool hasForward = false;
    bool hasParent = false;
    bool hasSelectedSegment = false;
    bool hasSelectedAudio = false;
    int segmentCount = 0;

    // The snapshot of nothing.
    MenuState() = default;
    // The snapshot of the model now; reads only.
    explicit MenuState(const GalleryModel& model);

    bool operator==(const MenuState&) const = default;
};
