#include "app/menu_bar.h"
#include "model/changes.h"

#include "app/text_commands.h"
#include "app/typing_focus.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/commands/commands.h"

// The Edit commands decide when chosen, from the model then: a text field being typed in takes
// them first, and commands with nothing of the model's to act on go to the focused widget.

namespace {

using Text = TextCommands::Command;

} // namespace

// Undo and Redo do what their titles say: the typing while the focused field has some to undo or
// redo, else the model's change.
void MenuBar::undo() {
    if (m_typing->canUndo())
        return m_typing->undo();
    Commands::get("undo").run(m_model);
}

void MenuBar::redo() {
    if (m_typing->canRedo())
        return m_typing->redo();
    Commands::get("redo").run(m_model);
}

// Without a selected segment, or while typing, cutting and copying are the focused widget's.
void MenuBar::cut() {
    if (!m_model.editing().selectedSegment() || TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::cut);
    m_model.editing().cutSegment();
}

void MenuBar::copy() {
    if (!m_model.editing().selectedSegment() || TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::copy);
    m_model.editing().copySegment();
}

void MenuBar::paste() {
    if (!m_model.editing().canPasteSegment() || TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::paste);
    m_model.editing().pasteSegment();
}

// A selected sound clip goes before a selected segment.
void MenuBar::deleteItem() {
    if (TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::deleteBackward);
    const OpenVideo* video = m_model.editing().video();
    if (video && video->selectedAudio())
        return m_model.editing().deleteAudio();
    m_model.editing().deleteSegment();
}

void MenuBar::selectAll() {
    if (m_model.browsing().images().isEmpty() || TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::selectAll);
    Commands::get("selectAll").run(m_model);
}
