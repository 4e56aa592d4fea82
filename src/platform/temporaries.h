#pragma once

#include "platform/error.h"

#include <QString>
#include <QStringList>

#include <string_view>

// Hidden temporary files that a crash or a kill can leave behind. Each name says who made it:
// the boot and the process, so that a later process can tell a leftover from work in progress.
namespace Temporaries {

// prefix + "<boot id>-<process id>-<random>", for example
// ".morvane-copy-1f0c…e2-4242-9a1b2c3d4e5f"; unique in any folder.
QString name(const QString& prefix);

// The name is prefix followed by an owner in exactly the form name() makes, and that owner is
// gone: it ran in an earlier boot, or no process of its id runs now. Without a boot id of its own
// this process can tell nothing and answers false.
bool isLeftover(std::string_view name, std::string_view prefix);

// Removes from the folder the regular files whose names are leftovers of one of the prefixes.
// Links, folders and every other name stay. False when the folder can't be listed; a leftover
// that can't be removed is passed over, as it costs space, never data.
bool removeLeftovers(const QString& folder, const QStringList& prefixes);

// An error about the hidden temporary of a write, told about what the person knows: the file
// being made once the temporary exists, else the folder it was to be made in. The cause stays;
// an error about anything else stays as it is. Asked before the temporary is removed.
Error told(const Error& error, const QString& temporary, const QString& target);

} // namespace Temporaries
