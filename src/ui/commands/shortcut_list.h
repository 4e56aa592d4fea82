#pragma once

#include "ui/commands/shortcut_row.h"

#include <QList>

struct CommandState;

// The table of shortcuts of the help sheet and the toolbar's shortcuts panel. Each row takes its
// keys from the commands it names, in the state given, and from the keys the key table takes, so
// the table shows what the keys do now; the commands' shortcuts that no row describes follow in a
// last section of their own, each under the command's title as no state changes it.
namespace ShortcutList {

QList<ShortcutRow> rows(const CommandState& state);

} // namespace ShortcutList
