#pragma once

#include <QMetaObject>

#include <functional>

class QObject;
class QWidget;

// The edit commands a focused text field takes in place of the model: while the user types in a
// field, Undo, Cut, Copy, Paste, Delete and Select All act on the text.
namespace TextCommands {

enum class Command { undo, redo, cut, copy, paste, deleteBackward, selectAll };

// A widget the user types text into.
bool isTextField(const QWidget* widget);
// The focused widget when it is a text field.
QWidget* focusedTextField();
// Whether the text field has typing of its own to take back (undo) or to do again (redo); false
// for any other command and for a widget that is no text field.
bool hasTyping(QWidget* field, Command command);
// Calls changed on the context whenever what the text field has to undo or redo may have changed;
// no connection for a widget that is no text field.
QMetaObject::Connection watchTyping(QWidget* field, QObject* context,
                                    std::function<void()> changed);
// Hands the command to the widget; one that has no such command ignores it.
void send(QWidget* widget, Command command);
// Hands the command to the focused widget, text field or not; a widget that has no such command
// ignores it.
void sendToFocus(Command command);

} // namespace TextCommands
