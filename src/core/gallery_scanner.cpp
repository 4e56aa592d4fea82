#include "core/gallery_scanner.h"

#include "core/folder_order.h"
#include "platform/paths.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace GalleryScanner {

const QSet<QString>& extensions() {
    static const QSet<QString> set{"jpg", "jpeg", "jpe",  "png",  "heic", "heif", "webp",
                                   "gif", "tif",  "tiff", "bmp",  "avif", "jxl",  "dng",
                                   "cr2", "cr3",  "nef",  "arw",  "raf",  "orf",  "rw2",
                                   "pef", "srw",  "raw",  "icns", "ico"};
    return set;
}

const QSet<QString>& videoExtensions() {
    static const QSet<QString> set{"mov", "mp4", "m4v", "3gp", "3g2"};
    return set;
}

const QSet<QString>& audioExtensions() {
    static const QSet<QString> set{"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac"};
    return set;
}

bool isMedia(const QString& path) {
    const QString ext = paths::extensionLower(path);
    return extensions().contains(ext) || videoExtensions().contains(ext);
}

bool isVideo(const QString& path) {
    return videoExtensions().contains(paths::extensionLower(path));
}

bool isAudio(const QString& path) {
    return audioExtensions().contains(paths::extensionLower(path));
}

namespace {

struct Entry {
    QString name;
    QCollatorSortKey key;
};

bool isRegularFile(int dirFd, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(st.st_mode);
}

// Regular, visible media files of the folder, in listing order.
Result<QStringList> listMedia(const QString& folder) {
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return Error::posix(errno, folder);
    QStringList names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (isMedia(name) && isRegularFile(dirfd(dir), entry))
            names.append(name);
    }
    closedir(dir);
    return names;
}

QStringList naturallySorted(const QStringList& names) {
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (const QString& name : names)
        entries.push_back({name, paths::naturalSortKey(name)});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const Entry& e : entries)
        sorted.append(e.name);
    return sorted;
}

} // namespace

Result<GalleryListing> scan(const QString& opening) {
    const QString target = paths::standardized(paths::resolvingSymlinks(opening));
    struct stat st;
    if (stat(QFile::encodeName(target).constData(), &st) != 0)
        return Error::posix(errno, target);
    const QString folder = S_ISDIR(st.st_mode) ? target : paths::parent(target);

    Result<QStringList> names = listMedia(folder);
    if (!names)
        return names.error();
    QStringList images;
    images.reserve(names->size());
    for (const QString& name : naturallySorted(*names))
        images.append(paths::appending(folder, name));
    images = FolderOrder::apply(images, folder);
    if (images.isEmpty())
        return Error::gallery(GalleryError::noImages);
    const int index = static_cast<int>(images.indexOf(target));
    return GalleryListing{folder, images, std::max(index, 0)};
}

} // namespace GalleryScanner
