#include "app/menu_bar.h"

#include "app/text_commands.h"
#include "model/gallery_model.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QMenuBar>

using TextCommands::Command;

// The Edit commands decide when chosen, from the model then: a text field being typed in takes
// them first, and commands with nothing of the model's to act on go to the focused widget.

void MenuBar::buildEdit() {
    QMenu* menu = m_window.menuBar()->addMenu(tr("&Edit"));
    add(menu, "undo", QString(), {ctrl(Qt::Key_Z)}, [this] { undo(); });
    add(menu, "redo", QString(), {ctrl(Qt::Key_Z, Qt::ShiftModifier), ctrl(Qt::Key_Y)},
        [this] { redo(); });
    menu->addSeparator();
    add(menu, "cut", tr("Cut"), {ctrl(Qt::Key_X)}, [this] { cut(); });
    add(menu, "copy", tr("Copy"), {ctrl(Qt::Key_C)}, [this] { copy(); });
    add(menu, "paste", QString(), {ctrl(Qt::Key_V)}, [this] { paste(); });
    // Segments are the video editor's; the video half adds the command behind it.
    add(menu, "duplicate", tr("Duplicate"), {ctrl(Qt::Key_D)}, [] {});
    add(menu, "delete", tr("Delete"), {}, [this] { deleteItem(); });
    add(menu, "selectAll", tr("Select All"), {ctrl(Qt::Key_A)}, [this] { selectAll(); });
    menu->addSeparator();
    add(menu, "undoAllLikes", tr("Undo All Likes…"), {},
        [this] { m_model.requestUndoAllSelections(); });
    menu->addSeparator();
    add(menu, "settings", tr("Settings…"), {ctrl(Qt::Key_Comma)}, [this] { showSettings(); });
}

void MenuBar::applyEdit(const MenuState& state) {
    set("undo", state.undoTitle, state.canUndo);
    set("redo", state.redoTitle, state.canRedo);
    set("paste", state.canPasteSegment ? tr("Paste at Playhead") : tr("Paste"), true);
    set("duplicate", state.hasSelectedSegment && state.canEditSequence);
    // Delete is the key of Move to Trash, except while a segment or a sound clip is selected.
    const bool deletesClip = state.hasSelectedSegment || state.hasSelectedAudio;
    setKeys("delete", deletesClip ? QList<QKeySequence>{Qt::Key_Delete} : QList<QKeySequence>{});
    set("delete", state.hasSelectedAudio || (state.hasSelectedSegment && state.segmentCount >= 2));
    set("undoAllLikes", state.canUndoAllSelections);
}

void MenuBar::undo() {
    if (TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Command::undo);
    m_model.undo();
}

void MenuBar::redo() {
    if (TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Command::redo);
    m_model.redo();
}

// Without a selected segment, or while typing, cutting and copying are the focused widget's.
void MenuBar::cut() {
    TextCommands::sendToFocus(Command::cut);
}

void MenuBar::copy() {
    TextCommands::sendToFocus(Command::copy);
}

void MenuBar::paste() {
    TextCommands::sendToFocus(Command::paste);
}

// Deleting segments and sound clips comes with the video editor.
void MenuBar::deleteItem() {
    if (TextCommands::focusedTextField())
        TextCommands::sendToFocus(Command::deleteBackward);
}

void MenuBar::selectAll() {
    if (m_model.images().isEmpty() || TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Command::selectAll);
    m_model.selectAll();
}
