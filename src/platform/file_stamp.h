#pragma once

#include "platform/error.h"

#include <QString>

// A file's size and modification time, which tell whether it is still the file it was: one
// rewritten, or only touched, has another stamp.
struct FileStamp {
    qint64 size = 0;
    // Milliseconds since the epoch.
    qint64 modified = 0;

    // Blocks on the disk: off the main thread only.
    static Result<FileStamp> of(const QString& path);

    bool operator==(const FileStamp&) const = default;
};
