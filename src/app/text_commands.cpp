/*
 * Carries edit commands to Qt's text widgets and tells whether a field has typing to undo or redo.
 * Combo boxes and spin boxes are first resolved to the line edit inside them. Sending then calls
 * the widget's slot by name, or sends a key press for deleteBackward, while the history queries
 * read the line edit or the text document. No state is kept between calls.
 */
#include "app/text_commands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace TextCommands {
namespace {

// Gives the name of the Qt slot to call, or null for deleteBackward, which send handles before it
// asks for a name.
const char* slotName(Command command) {
    switch (command) {
    case Command::undo:
        return "undo";
    case Command::redo:
        return "redo";
    case Command::cut:
        return "cut";
    case Command::copy:
        return "copy";
    case Command::paste:
        return "paste";
    case Command::selectAll:
        return "selectAll";
    case Command::deleteBackward:
        break;
    }
    return nullptr;
}

// An editable combo box and a spin box keep their text in a line edit of their own.
QWidget* editor(QWidget* widget) {
    // A combo box that isn't editable has no line edit, so it falls through and is returned as it
    // is.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        return combo->lineEdit();
    // The accessor for a spin box's line edit is protected in Qt, so the line edit is looked up
    // among the children.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return spin->findChild<QLineEdit*>();
    return widget;
}

// Where the text of a text field lives with its undo history: a line edit, or a document.
struct TypingHistory {
    QLineEdit* line = nullptr;
    QTextDocument* document = nullptr;
};

// At most one of the two pointers is set. Both are null for a null widget or one that is no text
// field, which callers read as no history.
TypingHistory historyOf(QWidget* field) {
    if (!isTextField(field))
        return {};
    QWidget* target = editor(field);
    if (auto* text = qobject_cast<QTextEdit*>(target))
        return {nullptr, text->document()};
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        return {nullptr, plain->document()};
    // The kinds of text field left at this point are line edits, combo boxes and spin boxes, and
    // editor has already turned the last two into their line edit.
    return {qobject_cast<QLineEdit*>(target), nullptr};
}

} // namespace

bool isTextField(const QWidget* widget) {
    if (!widget)
        return false;
    // A combo box is decided here alone: one that offers nothing but its list takes no text and is
    // no text field.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

QWidget* focusedTextField() {
    QWidget* focus = QApplication::focusWidget();
    return isTextField(focus) ? focus : nullptr;
}

// The field may be null; it then has no history and the answer is false.
bool hasTyping(QWidget* field, Command command) {
    if (command != Command::undo && command != Command::redo)
        return false;
    const bool undo = command == Command::undo;
    const TypingHistory history = historyOf(field);
    // A read-only line edit reports nothing to undo or redo, whatever its history holds.
    if (history.line)
        return !history.line->isReadOnly() &&
               (undo ? history.line->isUndoAvailable() : history.line->isRedoAvailable());
    if (history.document)
        return undo ? history.document->isUndoAvailable() : history.document->isRedoAvailable();
    return false;
}

// The text changes with every step of its history, typed, undone or redone.
QMetaObject::Connection watchTyping(QWidget* field, QObject* context,
                                    std::function<void()> changed) {
    const TypingHistory history = historyOf(field);
    if (history.line)
        return QObject::connect(history.line, &QLineEdit::textChanged, context,
                                [changed = std::move(changed)] { changed(); });
    if (history.document)
        return QObject::connect(history.document, &QTextDocument::contentsChanged, context,
                                std::move(changed));
    // An empty connection can be passed to disconnect without effect, so callers need no special
    // case for a widget that isn't a text field.
    return {};
}

// With no widget in focus the pointer is null and send does nothing.
void sendToFocus(Command command) {
    send(QApplication::focusWidget(), command);
}

void send(QWidget* widget, Command command) {
    if (!widget)
        return;
    QWidget* target = editor(widget);
    if (command == Command::deleteBackward) {
        // Text widgets have no slot for it; the key does the same everywhere.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        // sendEvent delivers the event before it returns, which is why the event can live on the
        // stack.
        QCoreApplication::sendEvent(target, &press);
        return;
    }
    const char* slot = slotName(command);
    // The method is looked up by its full signature, such as "undo()", before the call. A button,
    // for example, has no such method, so the lookup gives -1 and the command is dropped quietly
    // instead of Qt warning about a failed call.
    if (target->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0)
        QMetaObject::invokeMethod(target, slot);
}

} // namespace TextCommands
