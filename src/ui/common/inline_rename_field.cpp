#include "ui/common/inline_rename_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {

// The length of the name without its extension, as the path's last suffix is cut.
qsizetype baseNameLength(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 ? dot : name.size();
}

} // namespace

InlineRenameField::InlineRenameField(const QString& name, Finish finish, QWidget* parent)
    : QLineEdit(name, parent), m_finish(std::move(finish)) {
    // Focus is taken once the field is in its window.
    QTimer::singleShot(0, this, &InlineRenameField::takeFocus);
}

void InlineRenameField::takeFocus() {
    if (!window() || !isVisible())
        return;
    m_previous = QApplication::focusWidget();
    m_window = window();
    setFocus(Qt::OtherFocusReason);
    setSelection(0, baseNameLength(text()));
}

void InlineRenameField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Return that opened the field must not also commit it.
        if (!event->isAutoRepeat()) {
            finishWith(text());
            restoreFocus();
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        finishWith(std::nullopt);
        restoreFocus();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void InlineRenameField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The field's own menu (a popup) or another window taking the focus is no answer: the focus
    // comes back to the field when they close.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    finishWith(text());
}

void InlineRenameField::finishWith(const std::optional<QString>& name) {
    if (m_done)
        return;
    m_done = true;
    if (m_finish)
        m_finish(name);
}

void InlineRenameField::restoreFocus() {
    if (!m_window || !m_previous || m_previous == this || qobject_cast<QLineEdit*>(m_previous))
        return;
    QTimer::singleShot(0, m_previous.data(), [previous = m_previous] {
        if (previous)
            previous->setFocus(Qt::OtherFocusReason);
    });
}
