#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

struct evp_md_ctx_st;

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

// A SHA-256 fed piece by piece.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* data, size_t size);
    // The 32 bytes of the digest of what was added, empty where SHA-256 is not available; the
    // hash then starts anew.
    QByteArray result();

private:
    evp_md_ctx_st* m_context;
};
