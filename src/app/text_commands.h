#pragma once

class QWidget;

// The edit commands a focused text field takes in place of the model: while the user types in a
// field, Undo, Cut, Copy, Paste, Delete and Select All act on the text.
namespace TextCommands {

enum class Command { undo, redo, cut, copy, paste, deleteBackward, selectAll };

// A widget the user types text into.
bool isTextField(const QWidget* widget);
// The focused widget when it is a text field.
QWidget* focusedTextField();
// Hands the command to the focused widget, text field or not; a widget that has no such command
// ignores it.
void sendToFocus(Command command);

} // namespace TextCommands
