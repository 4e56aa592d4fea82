#include "app/key_table.h"

namespace KeyTable {
namespace {

KeyAction returnKey(const KeyPress& press, const KeyState& s) {
    if (s.grid && !s.sidebarFocused)
        return KeyAction::showSingle;
    if (press.autoRepeat)
        return KeyAction::swallow;
    if (s.sidebarFocused && s.sidebarListFocused && s.sidebarFileSelected)
        return KeyAction::renameSidebarFile;
    if (s.sidebarFocused && s.sidebarListFocused && s.sidebarProjectSelected)
        return KeyAction::renameSidebarProject;
    if (!s.sidebarFocused && !s.video && !s.grid && !s.showingProject && s.hasCurrent)
        return KeyAction::renameCurrent;
    if (s.video && !s.sidebarFocused)
        return KeyAction::toggleVideoEditing;
    return KeyAction::passOn;
}

KeyAction spaceKey(const KeyPress& press, const KeyState& s) {
    if (press.autoRepeat)
        return KeyAction::swallow;
    if (s.video)
        return KeyAction::togglePlay;
    if (s.canEdit)
        return KeyAction::likeAndAdvance;
    return KeyAction::passOn;
}

// Escape undoes the innermost thing first: a started cut, then selections, then the editor, full
// screen, zoom and the liked-only filter.
KeyAction escapeKey(const KeyState& s) {
    if (s.video && s.cutStarted)
        return KeyAction::cancelCut;
    if (s.video && s.segmentSelected)
        return KeyAction::deselectSegment;
    if (s.video && s.audioSelected)
        return KeyAction::deselectAudio;
    if (s.clipSelected)
        return KeyAction::deselectClip;
    if (s.multiSelection)
        return KeyAction::clearMultiSelection;
    if (s.editingVideo)
        return KeyAction::toggleVideoEditing;
    if (s.fullScreen)
        return KeyAction::leaveFullScreen;
    if (s.zoomed)
        return KeyAction::resetZoom;
    if (s.onlySelected)
        return KeyAction::filterOff;
    return KeyAction::passOn;
}

KeyAction characterKey(int key, const KeyState& s) {
    switch (key) {
    case Qt::Key_C:
        if (!s.video)
            return KeyAction::passOn;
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
    return !s.dialogShown && !s.showingHelp && !s.textFieldFocused && !(press.modifiers & commands);
}

} // namespace

KeyAction action(const KeyPress& press, const KeyState& s) {
    if (!gateOpen(press, s))
        return KeyAction::passOn;
    // In the grid, Up and Down step by rows; with the sidebar focused they are the sidebar's.
    if (s.grid && !s.sidebarFocused && press.key == Qt::Key_Down)
        return KeyAction::rowDown;
    if (s.grid && !s.sidebarFocused && press.key == Qt::Key_Up)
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
        if (press.modifiers & Qt::ShiftModifier)
            return KeyAction::passOn;
        return press.key == Qt::Key_Right ? KeyAction::arrowForward : KeyAction::arrowBack;
    default:
        return characterKey(press.key, s);
    }
}

} // namespace KeyTable
