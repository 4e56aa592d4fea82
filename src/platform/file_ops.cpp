/*
 * Creates, copies, moves and replaces files through POSIX and Linux calls, and turns errno into a
 * Status. Copies and moves let the kernel refuse an occupied target in the same call that creates
 * it, so no separate check can go stale. Both try the cheapest way first and fall back where it is
 * unsupported. Replacing a file goes through a temporary sibling and a rename. Cleanup calls can
 * overwrite errno, so it is saved before them.
 */
#include "platform/file_ops.h"

#include "platform/paths.h"
#include "platform/temporaries.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fileops {

namespace {

using paths::native;

constexpr size_t bufferSize = 1 << 20;

// One write may take only part of the data: if it accepts 60 of 100 bytes, the loop goes on with
// the other 40.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies from the descriptors' current positions to the end; false with errno set on failure.
bool readWriteCopy(int in, int out) {
    std::vector<char> buffer(bufferSize);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(out, buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

// Errors taken to mean that the kernel can't copy between these two files, such as EXDEV across
// file systems, rather than that the copying failed.
bool kernelCopyUnsupported(int errnum) {
    return errnum == ENOSYS || errnum == EXDEV || errnum == EINVAL || errnum == EOPNOTSUPP;
}

bool copyContent(int in, int out, off_t size) {
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    off_t copied = 0;
    while (copied < size) {
        // Null offsets advance the descriptors' own positions, which lets readWriteCopy carry on
        // from there. A call asks for at most 64 MiB, so 100 MiB takes at least two.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, bufferSize * 64, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !kernelCopyUnsupported(errno))
            return false;
        // Unsupported here, or no progress before the known end: finish by reading and writing
        // from where the kernel stopped.
        if (n <= 0)
            return readWriteCopy(in, out);
        copied += n;
    }
    // The file may have grown since it was examined.
    return readWriteCopy(in, out);
}

// Must follow the last write, which would otherwise change the modification time again. The mask
// drops the set-ID and sticky bits.
bool keepAttributes(int out, const struct stat& source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return ::fchmod(out, source.st_mode & 0777) == 0 && ::futimens(out, times) == 0;
}

// On success the caller owns fd and must close it; on failure nothing is left open.
Status openSource(const QString& source, int& fd, struct stat& info) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the type check below
    // then refuses it.
    fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Error::posix(errno, source);
    int errnum = 0;
    if (::fstat(fd, &info) != 0)
        errnum = errno;
    else if (!S_ISREG(info.st_mode))
        errnum = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (errnum == 0)
        return success();
    ::close(fd);
    return Error::posix(errnum, source);
}

Error moveError(int errnum, const QString& from, const QString& to) {
    if (errnum == EEXIST || errnum == ENOTEMPTY)
        return Error::fileExists(to);
    // ENOENT can concern either end: when the source is still there, the target's folder is
    // missing, and the error names that folder.
    if (errnum == ENOENT && !occupied(from))
        return Error::noSuchFile(from);
    return Error::posix(errnum, errnum == ENOENT ? paths::parent(to) : from);
}

// Stays in the target's folder, because a rename can't cross file systems.
QString temporarySibling(const QString& path) {
    return paths::appending(paths::parent(path),
                            Temporaries::name(temporaryPrefix(paths::lastComponent(path))));
}

void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The new file is already in place; a failed folder sync only weakens durability.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Both a.json and .a.json give .a.json.tmp- here.
QString temporaryPrefix(const QString& name) {
    const QString hidden = name.startsWith(QLatin1Char('.')) ? name : QLatin1Char('.') + name;
    return hidden + QStringLiteral(".tmp-");
}

Status makeFolder(const QString& path) {
    if (::mkdir(native(path).constData(), 0777) != 0)
        return Error::posix(errno, path);
    return success();
}

bool exists(const QString& path) {
    struct stat info;
    return ::stat(native(path).constData(), &info) == 0;
}

bool occupied(const QString& path) {
    struct stat info;
    return ::lstat(native(path).constData(), &info) == 0;
}

Status copyNoReplace(const QString& source, const QString& target) {
    int in = -1;
    struct stat info;
    if (Status opened = openSource(source, in, info); !opened)
        return opened;
    const QByteArray targetName = native(target);
    // Only the owner has access until keepAttributes applies the source's bits to the finished
    // copy.
    const int out =
        ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int errnum = errno;
        ::close(in);
        return errnum == EEXIST ? Error::fileExists(target) : Error::posix(errnum, target);
    }
    bool copied = copyContent(in, out, info.st_size) && keepAttributes(out, info);
    int errnum = copied ? 0 : errno;
    ::close(in);
    // Closing can report a delayed write error, which also fails the copy; an earlier error takes
    // precedence.
    if (::close(out) != 0 && copied) {
        copied = false;
        errnum = errno;
    }
    if (copied)
        return success();
    ::unlink(targetName.constData());
    return Error::posix(errnum, target);
}

Status moveNoReplace(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return success();
    // Only these errors lead to the link fallback; others, such as EEXIST, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return moveError(errno, from, to);
    return moveByLink(from, to);
}

Status moveByLink(const QString& from, const QString& to) {
    struct stat info;
    if (::lstat(native(from).constData(), &info) != 0)
        return moveError(errno, from, to);
    if (S_ISDIR(info.st_mode))
        return Error::posix(EOPNOTSUPP, from);
    // Like the exclusive rename, link fails with EEXIST on an occupied target.
    if (::link(native(from).constData(), native(to).constData()) != 0)
        return moveError(errno, from, to);
    // If the old name can't be removed, the new one is taken back, so the file doesn't stay under
    // both.
    if (::unlink(native(from).constData()) != 0) {
        const int errnum = errno;
        ::unlink(native(to).constData());
        return Error::posix(errnum, from);
    }
    return success();
}

Status writeAtomically(const QString& path, const QByteArray& bytes) {
    struct stat info;
    // A rename would replace the link itself and leave the file it points to unchanged.
    if (::lstat(native(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return Error::posix(ELOOP, path);
    const QString temporary = temporarySibling(path);
    const QByteArray temporaryName = native(temporary);
    const int fd = ::open(temporaryName.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return Error::posix(errno, path);
    // Synced before the rename, so that after a crash the name doesn't lead to content that never
    // reached the disk.
    bool written =
        writeAll(fd, bytes.constData(), static_cast<size_t>(bytes.size())) && ::fsync(fd) == 0;
    int errnum = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        errnum = errno;
    }
    if (written && ::rename(temporaryName.constData(), native(path).constData()) != 0) {
        written = false;
        errnum = errno;
    }
    if (!written) {
        ::unlink(temporaryName.constData());
        return Error::posix(errnum, path);
    }
    syncFolder(paths::parent(path));
    return success();
}

} // namespace fileops
