#pragma once

#include "ui/window/help_sheet.h"

#include <QList>

class MenuBar;

// The help sheet's table of shortcuts. Each row takes its keys from the menu actions it names
// and from the keys the key table takes, so the table shows what the keys do now; the menu
// shortcuts that no row describes follow in a last section of their own.
namespace ShortcutList {

QList<ShortcutRow> rows(const MenuBar& menus);

} // namespace ShortcutList
