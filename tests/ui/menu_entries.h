#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

// The entry of the menu with the title; null when there is none.
inline QAction* entry(const QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}
