#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QString>

// File primitives that never write over anything: user files are only ever created new or moved
// to a free name, and record files are replaced whole, atomically.
namespace fileops {

// An entry exists at the path; a symbolic link counts only when its target exists.
bool exists(const QString& path);
// Any entry occupies the path, a dangling symbolic link included (lstat succeeds).
bool occupied(const QString& path);

// Makes one new folder in an existing parent; an entry already at the path is an error.
Status makeFolder(const QString& path);

// Copies a regular file to a new file at target, which must not exist (not even as a dangling
// link). Clones the extents where the file system can, else copies in the kernel, else reads and
// writes; keeps the permission bits and the modification time. A failed copy leaves no target.
Status copyNoReplace(const QString& source, const QString& target);

// Moves an entry to a free path in the same file system; an existing target is never replaced
// and a move across file systems fails with its own message.
Status moveNoReplace(const QString& from, const QString& to);
// The fallback for file systems without an exclusive rename: a hard link at the target, then the
// source removed. Files only.
Status moveByLink(const QString& from, const QString& to);

// Replaces the file at path with bytes so that a reader sees the old or the new file, never a
// part: a hidden temporary file in the same folder is written and synced, renamed over the target
// and the folder is synced. Refuses when the target is a symbolic link.
Status writeAtomically(const QString& path, const QByteArray& bytes);
// How the names of writeAtomically's temporaries for a file of that name begin; the rest names
// their owner (see Temporaries).
QString temporaryPrefix(const QString& name);

} // namespace fileops
