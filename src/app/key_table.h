#pragma once

#include "ui/commands/command_state.h"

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

// What the table looks at besides the key at the moment of the press: the command state, and
// what only the window, the sidebar and the open video know.
struct KeyState {
    CommandState commands;

    // The gate: while any of these holds (or the help is shown), no key is taken.
    bool dialogShown = false;
    bool textFieldFocused = false;

    // The last click landed in the sidebar's list.
    bool sidebarFocused = false;
    // The keyboard focus is in the sidebar's list.
    bool sidebarListFocused = false;
    bool sidebarFileSelected = false;
    bool sidebarProjectSelected = false;
    bool fullScreen = false;

    bool cutStarted = false;
    bool segmentSelected = false;
    bool audioSelected = false;
    bool canCut = false;
};

KeyAction action(const KeyPress& press, const KeyState& state);

} // namespace KeyTable
