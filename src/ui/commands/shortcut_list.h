#pragma once

#include "ui/commands/shortcut_row.h"

#include <QList>

#include <functional>

struct Command;
struct CommandState;

// The help sheet's table of shortcuts. Each row takes its keys from the commands it names, in
// the state given, and from the keys the key table takes, so the table shows what the keys do
// now; the commands' shortcuts that no row describes follow in a last section of their own,
// under the titles the menus show (title, when given).
namespace ShortcutList {

QList<ShortcutRow> rows(const CommandState& state,
                        const std::function<QString(const Command&)>& title = {});

} // namespace ShortcutList
