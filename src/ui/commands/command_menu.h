#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
struct Command;

// Context menus place commands by name: the entry shows the command's symbol and the title given
// (one of its titles, the one that fits the items the menu acts on) and runs what the menu asks
// for those items.
namespace CommandMenu {

QAction* add(QMenu& menu, const Command& command, const QString& title, std::function<void()> run);
// The entry under the command's first title.
QAction* add(QMenu& menu, const QString& name, std::function<void()> run);

} // namespace CommandMenu
