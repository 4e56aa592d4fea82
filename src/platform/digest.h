#pragma once

#include "platform/error.h"

#include <QString>

#include <array>
#include <optional>

// The lstat identity of a path: device, inode, size, modification seconds and nanoseconds,
// status-change seconds and nanoseconds. Replacing, resizing or touching a file changes it.
using Fingerprint = std::array<qint64, 7>;

// Absent when the path cannot be examined; a symbolic link is examined itself, not followed.
std::optional<Fingerprint> fingerprint(const QString& path);

// The SHA-256 of a regular file as 64 lowercase hexadecimal characters. The file is opened
// without following a symbolic link and without blocking on a FIFO or device; an open that fails
// is a no-permission error whose message names the cause, and an entry that is no regular file is
// GalleryError::changedCopy. Reads 1 MiB at a time, so any size costs the same memory.
Result<QString> digest(const QString& path);
