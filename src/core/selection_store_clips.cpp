// Clip files in the destination: their names, their records, and removing them while unchanged.
#include "core/selection_store.h"

#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

#include <cerrno>
#include <sys/stat.h>

// A long video name is cut so that the clip's name fits the file system, keeping its label, its
// number and its extension whole.
Result<QString> SelectionStore::clipDestination(const QString& video, const QString& label) {
    if (Status valid = validateFolder(true); !valid)
        return valid.error();
    const auto [stem, extension] = paths::splitExtension(paths::lastComponent(video));
    const auto plain = [](QString text) {
        return text.replace(QLatin1Char('/'), QLatin1Char('-'))
            .replace(QLatin1Char(':'), QLatin1Char('.'));
    };
    const QString labelled = QStringLiteral(" (") + plain(label) + QLatin1Char(')');
    const QString suffix =
        QLatin1Char('.') + (extension.isEmpty() ? QStringLiteral("mov") : extension);
    QString candidate = inDestination(paths::fittingName(plain(stem), labelled + suffix));
    for (int number = 2; occupied(candidate); ++number)
        candidate = inDestination(paths::fittingName(
            plain(stem), labelled + QLatin1Char(' ') + QString::number(number) + suffix));
    return candidate;
}

// A record the reader would reject is never written: it would make the whole clips file
// unreadable and block every later clip operation on the destination.
Status SelectionStore::recordClip(ClipRecord clip) {
    if (!readable(clip))
        return invalidClips();
    if (!clip.sourceFolder)
        clip.sourceFolder = m_sourceFolder;
    Result<QList<ClipRecord>> own = clips();
    if (!own)
        return own.error();
    own->removeIf([&](const ClipRecord& other) { return other.fileName == clip.fileName; });
    own->append(clip);
    return saveClips(*own);
}

Status SelectionStore::deleteClip(const ClipRecord& clip) {
    if (Status trashed = trashClip(clip.fileName, clip.digest); !trashed)
        return trashed;
    Result<QList<ClipRecord>> own = clips();
    if (!own)
        return own.error();
    own->removeIf([&](const ClipRecord& other) { return other.fileName == clip.fileName; });
    return saveClips(*own);
}

// Only a regular file with the recorded digest goes; nothing outside the destination is touched.
Status SelectionStore::trashClip(const QString& name, const QString& digest) {
    if (!safeName(name))
        return Error::gallery(GalleryError::changedCopy);
    const QString path = inDestination(name);
    if (!fileops::exists(path))
        return success();
    struct stat info;
    if (::lstat(paths::native(path).constData(), &info) != 0)
        return Error::posix(errno, path);
    if (!S_ISREG(info.st_mode))
        return Error::gallery(GalleryError::changedCopy);
    const Result<QString> current = SelectionStore::digest(path);
    if (!current)
        return current.error();
    if (*current != digest)
        return Error::gallery(GalleryError::changedCopy);
    return m_trash(path);
}
