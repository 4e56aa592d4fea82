/*
 * Remembers the text field in focus and signals when its ability to undo or redo changes. Focus
 * changes reach follow, which swaps the watched field; text changes reach refresh, which compares
 * the current answers with the last ones and emits on a difference.
 */
#include "app/typing_focus.h"

#include "app/text_commands.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

using TextCommands::Command;

TypingFocus::TypingFocus(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
    // A field already in focus sends no focus change, so it is picked up here.
    follow(QApplication::focusWidget());
}

bool TypingFocus::canUndo() const {
    return TextCommands::hasTyping(m_field, Command::undo);
}

bool TypingFocus::canRedo() const {
    return TextCommands::hasTyping(m_field, Command::redo);
}

void TypingFocus::undo() {
    TextCommands::send(m_field, Command::undo);
}

void TypingFocus::redo() {
    TextCommands::send(m_field, Command::redo);
}

void TypingFocus::follow(QWidget* focus) {
    if (qobject_cast<QMenuBar*>(focus) || qobject_cast<QMenu*>(focus))
        return;
    // The field left behind would otherwise go on triggering refresh.
    disconnect(m_watch);
    m_field = TextCommands::isTextField(focus) ? focus : nullptr;
    m_watch = TextCommands::watchTyping(m_field, this, [this] { refresh(); });
    refresh();
}

void TypingFocus::refresh() {
    if (canUndo() == m_couldUndo && canRedo() == m_couldRedo)
        return;
    // Stored before the signal, so a refresh caused by a listener compares with the new values.
    m_couldUndo = canUndo();
    m_couldRedo = canRedo();
    emit changed();
}
