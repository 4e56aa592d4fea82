#pragma once

#include <Qt>

// The plain keys the application takes before any widget or menu shortcut sees them, and what
// each one does in the present state. A pure function, so every row can be tested without a
// window.
namespace KeyTable {

enum class KeyAction {
    // Not taken: the focused widget and the menu shortcuts get the key.
    passOn,
    // Taken, and nothing happens (held keys that must act once).
    swallow,
    showSingle,
    rowDown,
    rowUp,
    renameSidebarFile,
    renameSidebarProject,
    renameCurrent,
    toggleVideoEditing,
    togglePlay,
    likeAndAdvance,
    cancelCut,
    deselectSegment,
    deselectAudio,
    deselectClip,
    clearMultiSelection,
    leaveFullScreen,
    resetZoom,
    filterOff,
    arrowBack,
    arrowForward,
    cut,
    beep,
    zoomIn,
    zoomOut,
};

struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
};

// What the table looks at besides the key, read from the model and the window at the moment of
// the press.
struct KeyState {
    // The gate: while any of these holds, no key is taken.
    bool dialogShown = false;
    bool showingHelp = false;
    bool textFieldFocused = false;

    bool grid = false;
    // The last click landed in the sidebar's list.
    bool sidebarFocused = false;
    // The keyboard focus is in the sidebar's list.
    bool sidebarListFocused = false;
    bool sidebarFileSelected = false;
    bool sidebarProjectSelected = false;
    bool showingProject = false;
    bool hasCurrent = false;
    bool canEdit = false;
    bool multiSelection = false;
    bool clipSelected = false;
    bool fullScreen = false;
    bool zoomed = false;
    bool onlySelected = false;

    bool video = false;
    bool editingVideo = false;
    bool cutStarted = false;
    bool segmentSelected = false;
    bool audioSelected = false;
    bool canCut = false;
};

KeyAction action(const KeyPress& press, const KeyState& state);

} // namespace KeyTable
