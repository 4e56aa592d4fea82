/*
 * Runs a check in a forked child that has mounted a tmpfs of the given size over the folder, while
 * the parent's view of it stays as it was. The child's exit status brings back the check's result,
 * or one reserved code that becomes nullopt.
 */
#include "support/small_file_system.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {

namespace {

// A check must not return this value; its result must lie within 0 to 255, as an exit status keeps
// eight bits.
constexpr int unmountable = 251;

bool writeProcFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Makes the calling process root of a mount namespace of its own, the user's ids kept outside
// where only the superuser may make one.
bool ownMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    // Read before unshare: inside the new user namespace the ids are unmapped until the maps are
    // written.
    const QByteArray uid = QByteArray::number(geteuid()), gid = QByteArray::number(getegid());
    // Without privileges, the kernel accepts gid_map only after setgroups is denied.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           writeProcFile("/proc/self/setgroups", "deny") &&
           writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") &&
           writeProcFile("/proc/self/gid_map", "0 " + gid + " 1");
}

} // namespace

std::optional<int> onSmallFileSystem(const QString& folder, qint64 bytes,
                                     const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        // Private first, so that the mount reaches no other namespace.
        if (!ownMountNamespace() ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) != 0)
            _exit(unmountable);
        // Leaves without the exit handlers and stdio flushes inherited from the parent.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        std::fprintf(stderr, "fixture failed: the check on a small file system did not end\n");
        std::abort();
    }
    if (WEXITSTATUS(status) == unmountable)
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace fixtures
