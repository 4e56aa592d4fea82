#pragma once

#include "ui/commands/command.h"

#include <QList>

// The definitions of every command, in the order of the menus.
namespace Commands {

// Built on first use, in the application's language.
const QList<Command>& all();
// The command of that name; null for none.
const Command* find(const QString& name);
// The command of that name; a name not defined is a programming error.
const Command& get(const QString& name);

// A key as shown to the user.
QString keyText(const QKeySequence& keys);
// The keys of a command in a state, as shown.
QStringList keyTexts(const Command& command, const CommandState& state);
// The toolbar tip: the tip and the keys it names, "Zoom out (Ctrl+-)".
QString toolTip(const Command& command, const CommandState& state);

} // namespace Commands
