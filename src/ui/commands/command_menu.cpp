/*
 * Adds a command to a context menu with its first symbol; the menu is the connection's context, so
 * the entry's action ends with it. The named form needs a name Commands::get knows.
 */
#include "ui/commands/command_menu.h"

#include "platform/symbols.h"
#include "ui/commands/commands.h"

#include <QMenu>

namespace CommandMenu {

QAction* add(QMenu& menu, const Command& command, const QString& title, std::function<void()> run) {
    QAction* entry = menu.addAction(Symbols::icon(command.symbol()), title, &menu, std::move(run));
    entry->setObjectName(command.name);
    return entry;
}

QAction* add(QMenu& menu, const QString& name, std::function<void()> run) {
    const Command& command = Commands::get(name);
    return add(menu, command, command.title(), std::move(run));
}

} // namespace CommandMenu
