#include "app/menu_bar.h"
#include "model/changes.h"

#include "app/text_commands.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "ui/commands/commands.h"

// The Edit commands decide when chosen, from the model then: a text field being typed in takes
// them first, and commands with nothing of the model's to act on go to the focused widget.

namespace {

using Text = TextCommands::Command;

} // namespace

void MenuBar::undo() {
    if (TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::undo);
    Commands::get("undo").run(m_model);
}

void MenuBar::redo() {
    if (TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::redo);
    Commands::get("redo").run(m_model);
}

// Without a selected segment, or while typing, cutting and copying are the focused widget's.
void MenuBar::cut() {
    TextCommands::sendToFocus(Text::cut);
}

void MenuBar::copy() {
    TextCommands::sendToFocus(Text::copy);
}

void MenuBar::paste() {
    TextCommands::sendToFocus(Text::paste);
}

// Deleting segments and sound clips comes with the video editor.
void MenuBar::deleteItem() {
    if (TextCommands::focusedTextField())
        TextCommands::sendToFocus(Text::deleteBackward);
}

void MenuBar::selectAll() {
    if (m_model.browsing().images().isEmpty() || TextCommands::focusedTextField())
        return TextCommands::sendToFocus(Text::selectAll);
    Commands::get("selectAll").run(m_model);
}
