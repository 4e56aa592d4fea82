/*
 * Puts small real files, images, links and FIFOs on disk for tests, reads them back, and changes
 * what the process may do: which user a check runs as, how large a file may grow. Setup that goes
 * wrong ends in fail, so a test doesn't run on half made, while the readers give empty bytes
 * instead. Paths go through QFile::encodeName before a system call.
 */
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {

namespace {

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "fixture failed: %s\n", qPrintable(what));
    std::abort();
}

} // namespace

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        fail(path);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    makeFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(path);
}

void writeImage(const QString& path, int width, int height, QColor color) {
    makeFolder(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(path))
        fail(path);
}

// The target need not exist, so dangling links can be made; a link already there fails the
// process.
void symlinkTo(const QString& target, const QString& link) {
    if (symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        fail(link);
}

void makeEntry(const QString& path, const QByteArray& bytes) {
    const QString name = QFileInfo(path).fileName();
    makeFolder(QFileInfo(path).absolutePath());
    if (name.startsWith(QLatin1String("folder"))) {
        makeFolder(path);
    } else if (name.startsWith(QLatin1String("fifo"))) {
        if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            fail(path);
    } else if (!name.startsWith(QLatin1String("missing"))) {
        writeFile(path, bytes);
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFileNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    makeFolder(folder);
    // Joined as bytes, since a trip through QString could change a name that isn't valid text.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    if (!written)
        fail(folder);
}

QByteArray readFileNamed(const QString& folder, const QByteArray& name) {
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // AutoCloseHandle gives the descriptor to the QFile, which closes it when it goes.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
}

int asUnprivilegedUser(const std::function<int()>& check) {
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        // The group goes first: once the user is nobody, the process may no longer change its
        // group.
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(255);
        // _exit skips the exit handlers and stdio buffers copied from the parent. What check
        // changes in memory stays in the child; only its result comes back.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A check killed by a signal, as by fail's abort, ends here too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        fail(QStringLiteral("the check as nobody did not run"));
    return WEXITSTATUS(status);
}

QStringList listNames(const QString& folder) {
    // System is what lists FIFOs and dangling links.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = static_cast<qint64>(limit.rlim_cur);
    // Without this the process would be killed instead of seeing the write fail.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit moves; with the hard one untouched, the destructor can raise it again
    // without privilege.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        fail(QStringLiteral("file size limit"));
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_previous);
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace fixtures
