#include "platform/trash.h"

#include "platform/file_ops.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {

namespace {

using paths::native;

constexpr int maxNameAttempts = 100000;

struct Place {
    QString folder; // the trash folder, holding "files" and "info"
    QString topDir; // empty for the home trash, whose info paths are absolute
};

std::optional<struct stat> lstatOf(const QString& path) {
    struct stat info;
    if (::lstat(native(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

std::optional<dev_t> deviceOf(const QString& path) {
    struct stat info;
    if (::stat(native(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

// A private folder of this user: made when missing, and refused when it is a link or not ours.
Status ensurePrivateFolder(const QString& path) {
    if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
        return Error::posix(errno, path);
    const auto info = lstatOf(path);
    if (!info || !S_ISDIR(info->st_mode) || info->st_uid != ::getuid())
        return Error::posix(ENOTDIR, path);
    return success();
}

Status ensureTrashFolders(const QString& trash) {
    if (Status made = ensurePrivateFolder(trash); !made)
        return made;
    if (Status made = ensurePrivateFolder(paths::appending(trash, QStringLiteral("files"))); !made)
        return made;
    return ensurePrivateFolder(paths::appending(trash, QStringLiteral("info")));
}

QString mountTop(const QString& folder, dev_t device) {
    QString top = folder;
    while (top != QLatin1String("/") && deviceOf(paths::parent(top)) == device)
        top = paths::parent(top);
    return top;
}

Result<Place> topDirTrash(const QString& top) {
    const QString uid = QString::number(::getuid());
    const QString shared = paths::appending(top, QStringLiteral(".Trash"));
    const auto sharedInfo = lstatOf(shared);
    if (sharedInfo && S_ISDIR(sharedInfo->st_mode) && (sharedInfo->st_mode & S_ISVTX)) {
        const QString mine = paths::appending(shared, uid);
        if (ensureTrashFolders(mine))
            return Place{mine, top};
    }
    const QString own = paths::appending(top, QStringLiteral(".Trash-") + uid);
    if (Status made = ensureTrashFolders(own); !made)
        return made.error();
    return Place{own, top};
}

QString nearestExisting(QString path) {
    while (path != QLatin1String("/") && !fileops::exists(path))
        path = paths::parent(path);
    return path;
}

// Entries on the home file system go to the home trash or nowhere; others to the trash at the
// top of their own file system, so trashing never copies.
Result<Place> placeFor(const QString& path, dev_t device) {
    const QString home = homeTrash();
    if (deviceOf(nearestExisting(home)) == device) {
        QDir().mkpath(paths::parent(home));
        if (Status made = ensureTrashFolders(home); !made)
            return made.error();
        if (deviceOf(home) == device)
            return Place{home, {}};
    }
    const std::optional<dev_t> folderDevice = deviceOf(paths::parent(path));
    if (!folderDevice)
        return Error::posix(errno, paths::parent(path));
    return topDirTrash(mountTop(paths::parent(path), *folderDevice));
}

QByteArray infoText(const QString& path, const Place& place) {
    const QString recorded = place.topDir.isEmpty() ? path
                             : place.topDir == QLatin1String("/")
                                 ? path.mid(1)
                                 : path.mid(place.topDir.size() + 1);
    return QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(recorded, "/") +
           QByteArrayLiteral("\nDeletionDate=") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           '\n';
}

// An info file's name is the entry's name with this suffix, and both must fit the file system's
// limit on a name.
const QString infoSuffix = QStringLiteral(".trashinfo");
constexpr qsizetype maxNameBytes = 255;

qsizetype utf8Size(const QString& text) {
    return text.toUtf8().size();
}

// The longest start of the text that takes at most that many bytes in UTF-8, cut between two
// characters as a reader sees them.
QString cutToBytes(const QString& text, qsizetype bytes) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0;
         next = characters.toNextBoundary()) {
        used += utf8Size(text.mid(kept, next - kept));
        if (used > bytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

// The entry's name in the trash for that attempt: its own name from the first, then with a
// number before the extension. A name too long to carry the info file's suffix loses the end of
// its stem, or of the whole name when the extension alone leaves no room, so that every name the
// system takes can be trashed; the info file keeps the full original path.
QString candidateName(const QString& name, int attempt) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString number = attempt == 1 ? QString() : QLatin1Char('.') + QString::number(attempt);
    const qsizetype room = maxNameBytes - utf8Size(infoSuffix) - utf8Size(number);
    if (utf8Size(stem) + utf8Size(extension) <= room)
        return stem + number + extension;
    const QString shortStem = cutToBytes(stem, room - utf8Size(extension));
    if (!shortStem.isEmpty())
        return shortStem + number + extension;
    return cutToBytes(name, room) + number;
}

// Claims the name with an exclusive info file, so two trashing processes never share a name.
enum class Claim { taken, claimed, failed };

Claim claimName(const QString& infoPath, const QString& filesPath, const QByteArray& text,
                int& errnum) {
    const int fd = ::open(native(infoPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        errnum = errno;
        return errnum == EEXIST ? Claim::taken : Claim::failed;
    }
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) ==
                         static_cast<ssize_t>(text.size());
    errnum = errno;
    ::close(fd);
    if (written && !fileops::occupied(filesPath))
        return Claim::claimed;
    ::unlink(native(infoPath).constData());
    return written ? Claim::taken : Claim::failed;
}

Result<QString> moveInto(const QString& path, const Place& place) {
    const QByteArray text = infoText(path, place);
    const QString name = paths::lastComponent(path);
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const QString candidate = candidateName(name, attempt);
        const QString infoPath = place.folder + QStringLiteral("/info/") + candidate + infoSuffix;
        const QString filesPath = place.folder + QStringLiteral("/files/") + candidate;
        int errnum = 0;
        const Claim claim = claimName(infoPath, filesPath, text, errnum);
        if (claim == Claim::taken)
            continue;
        if (claim == Claim::failed)
            return Error::posix(errnum, path);
        const Status moved = fileops::moveNoReplace(path, filesPath);
        if (moved)
            return filesPath;
        ::unlink(native(infoPath).constData());
        if (moved.error().kind() != Error::Kind::fileExists)
            return moved.error();
    }
    return Error::posix(EEXIST, path);
}

} // namespace

QString homeTrash() {
    return paths::appending(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                            QStringLiteral("Trash"));
}

Result<QString> moveToTrash(const QString& path) {
    const QString clean = paths::standardized(path);
    // The entry is trashed where it really lies, so its info path leads back to it.
    const QString real = paths::appending(paths::resolvingSymlinks(paths::parent(clean)),
                                          paths::lastComponent(clean));
    const auto info = lstatOf(real);
    if (!info)
        return Error::posix(errno, real);
    const Result<Place> place = placeFor(real, info->st_dev);
    if (!place)
        return place.error();
    return moveInto(real, *place);
}

Status putBack(const QString& trashedPath, const QString& originalPath) {
    if (Status moved = fileops::moveNoReplace(trashedPath, originalPath); !moved)
        return moved;
    const QString files = paths::parent(trashedPath);
    if (paths::lastComponent(files) == QLatin1String("files")) {
        const QString infoPath = paths::parent(files) + QStringLiteral("/info/") +
                                 paths::lastComponent(trashedPath) + infoSuffix;
        // The entry is back; an info file left over is ignored by every trash reader.
        ::unlink(native(infoPath).constData());
    }
    return success();
}

} // namespace Trash
