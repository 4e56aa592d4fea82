#pragma once

#include "platform/error.h"

#include <cerrno>

// A write of FFmpeg's that failed, as the system's error it carries (no space, no permission, a
// read-only file system, a quota) about the path. FFmpeg's own codes name no cause the system
// knows: they become an input/output error.
inline Error writeError(int averror, const QString& path) {
    // AVERROR(e) is -e; FFmpeg's own codes are negated tags, far beyond every errno.
    const int code = -averror;
    return Error::posix(code > 0 && code < 4096 ? code : EIO, path);
}
