#pragma once

#include "platform/error.h"

#include <QString>

// The freedesktop.org Trash: the home trash under $XDG_DATA_HOME/Trash for the home file system,
// a trash at the top folder of any other mounted file system ($topdir/.Trash/$uid when an
// administrator made a sticky .Trash there, else $topdir/.Trash-$uid). Entries are moved, never
// copied, and each gets an info file with its original place and the time it was trashed, so
// every desktop's file manager can list and restore it.
namespace Trash {

// The home trash folder (it holds "files" and "info").
QString homeTrash();

// Moves the entry (a symbolic link itself, not its target) to the trash of its file system under
// a name unique there, and returns its path in the trash. A name too long to carry its info file's
// suffix is cut short there; the info file keeps the whole original path.
Result<QString> moveToTrash(const QString& path);

// Moves a trashed entry back to its original path, never over anything that took that place
// meanwhile, and removes its info file.
Status putBack(const QString& trashedPath, const QString& originalPath);

} // namespace Trash
