/*
 * Reads a file's stamp with one stat call, which follows symbolic links.
 */
#include "platform/file_stamp.h"

#include "platform/paths.h"

#include <cerrno>
#include <sys/stat.h>

Result<FileStamp> FileStamp::of(const QString& path) {
    struct stat status;
    if (::stat(paths::native(path).constData(), &status) != 0)
        return Error::posix(errno, path);
    // 12 s and 345678901 ns give 12345; the rest is cut off.
    const qint64 modified =
        qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1000000;
    return FileStamp{qint64(status.st_size), modified};
}
