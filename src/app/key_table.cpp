/*
 * Turns one key press and a snapshot of the state into one action, without side effects. action()
 * checks the gate first, then the grid's row keys, then hands the key to a function that tests its
 * cases in order and returns the first that holds. A key no case claims is passed on.
 */
#include "app/key_table.h"

namespace KeyTable {
namespace {

bool grid(const KeyState& s) {
    return s.commands.viewMode == ViewMode::grid;
}

bool video(const KeyState& s) {
    return s.commands.videoOpen;
}

KeyAction returnKey(const KeyPress& press, const KeyState& s) {
    // Tested before the auto-repeat check, so a held Return gives showSingle for as long as the
    // state says grid. In the cases below, a held Return is swallowed.
    if (grid(s) && !s.sidebarFocused)
        return KeyAction::showSingle;
    if (press.autoRepeat)
        return KeyAction::swallow;
    if (s.sidebarFocused && s.sidebarListFocused && s.sidebarFileSelected)
        return KeyAction::renameSidebarFile;
    if (s.sidebarFocused && s.sidebarListFocused && s.sidebarProjectSelected)
        return KeyAction::renameSidebarProject;
    // An open video is left out here, so that Return falls through to the editing toggle below
    // instead of a rename.
    if (!s.sidebarFocused && !video(s) && !grid(s) && !s.commands.pageProject &&
        s.commands.hasCurrent())
        return KeyAction::renameCurrent;
    if (video(s) && !s.sidebarFocused)
        return KeyAction::toggleVideoEditing;
    return KeyAction::passOn;
}

KeyAction spaceKey(const KeyPress& press, const KeyState& s) {
    // Repeats are swallowed so that one long press toggles play once, or likes one item instead of
    // running through the folder.
    if (press.autoRepeat)
        return KeyAction::swallow;
    if (video(s))
        return KeyAction::togglePlay;
    if (s.commands.canEdit)
        return KeyAction::likeAndAdvance;
    return KeyAction::passOn;
}

// Escape undoes the innermost thing first: a started cut, then selections, then the editor, full
// screen, zoom and the liked-only filter.
KeyAction escapeKey(const KeyState& s) {
    // The order is the rule, one action to a press. With a cut started, a segment selected, the
    // editor closed and the window in full screen, three presses give cancelCut, deselectSegment
    // and leaveFullScreen, provided each action clears its own state.
    if (video(s) && s.cutStarted)
        return KeyAction::cancelCut;
    if (video(s) && s.segmentSelected)
        return KeyAction::deselectSegment;
    if (video(s) && s.audioSelected)
        return KeyAction::deselectAudio;
    if (s.commands.clipSelected)
        return KeyAction::deselectClip;
    if (s.commands.isMultiSelection)
        return KeyAction::clearMultiSelection;
    if (s.commands.isEditingVideo)
        return KeyAction::toggleVideoEditing;
    if (s.fullScreen)
        return KeyAction::leaveFullScreen;
    if (s.commands.zoomed)
        return KeyAction::resetZoom;
    if (s.commands.onlySelected)
        return KeyAction::filterOff;
    return KeyAction::passOn;
}

KeyAction characterKey(int key, const KeyState& s) {
    switch (key) {
    case Qt::Key_C:
        if (!video(s))
            return KeyAction::passOn;
        // With a video open the key is taken even where no cut is possible: it beeps and goes no
        // further.
        return s.canCut ? KeyAction::cut : KeyAction::beep;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return KeyAction::zoomIn;
    case Qt::Key_Minus:
        return KeyAction::zoomOut;
    case Qt::Key_0:
        return KeyAction::resetZoom;
    default:
        return KeyAction::passOn;
    }
}

bool gateOpen(const KeyPress& press, const KeyState& s) {
    // Shift does not close the gate; Ctrl, Alt and Super leave the key to the menus.
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Ctrl+C is therefore passed on even with a video open, while Shift+C still reaches the cut.
    return !s.dialogShown && !s.commands.showingHelp && !s.textFieldFocused &&
           !(press.modifiers & commands);
}

} // namespace

KeyAction action(const KeyPress& press, const KeyState& s) {
    if (!gateOpen(press, s))
        return KeyAction::passOn;
    // In the grid, Up and Down step by rows; with the sidebar focused they are the sidebar's.
    if (grid(s) && !s.sidebarFocused && press.key == Qt::Key_Down)
        return KeyAction::rowDown;
    if (grid(s) && !s.sidebarFocused && press.key == Qt::Key_Up)
        return KeyAction::rowUp;
    switch (press.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return returnKey(press, s);
    case Qt::Key_Space:
        return spaceKey(press, s);
    case Qt::Key_Escape:
        return escapeKey(s);
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The gate lets Shift through, so Shift with an arrow has to be passed on here.
        if (press.modifiers & Qt::ShiftModifier)
            return KeyAction::passOn;
        return press.key == Qt::Key_Right ? KeyAction::arrowForward : KeyAction::arrowBack;
    default:
        return characterKey(press.key, s);
    }
}

} // namespace KeyTable
