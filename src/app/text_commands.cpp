#include "app/text_commands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace TextCommands {
namespace {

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
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return spin->findChild<QLineEdit*>();
    return widget;
}

} // namespace

bool isTextField(const QWidget* widget) {
    if (!widget)
        return false;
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

void sendToFocus(Command command) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    QWidget* target = editor(focus);
    if (command == Command::deleteBackward) {
        // Text widgets have no slot for it; the key does the same everywhere.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        return;
    }
    const char* slot = slotName(command);
    if (target->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0)
        QMetaObject::invokeMethod(target, slot);
}

} // namespace TextCommands
