#include "core/gallery_scanner.h"

#include "core/folder_order.h"
#include "platform/natural_order.h"
#include "platform/paths.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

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

// The media extensions as lowercase bytes, so that the names of other files are never decoded.
bool hasMediaExtension(const char* name) {
    static const std::unordered_set<std::string> known = [] {
        std::unordered_set<std::string> set;
        for (const QString& ext : extensions() + videoExtensions())
            set.insert(ext.toStdString());
        return set;
    }();
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name || dot[1] == '\0')
        return false;
    std::string ext(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return known.contains(ext);
}

bool isRegularFile(int dirFd, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(st.st_mode);
}

// Most names are ASCII, which decodes the same in every locale encoding, much faster.
QString decodedName(const char* name) {
    for (const char* c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80)
            return QFile::decodeName(name);
    }
    return QString::fromLatin1(name);
}

// Names of the folder's regular, visible media files, in listing order.
Result<QStringList> listMedia(const QString& folder) {
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return Error::posix(errno, folder);
    QStringList names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && hasMediaExtension(entry->d_name) &&
            isRegularFile(dirfd(dir), entry))
            names.append(decodedName(entry->d_name));
    }
    closedir(dir);
    return names;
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
    NaturalOrder::sort(*names);
    QStringList images;
    images.reserve(names->size());
    const QString prefix = paths::appending(folder, QString());
    for (const QString& name : *names)
        images.append(prefix + name);
    images = FolderOrder::apply(images, folder);
    if (images.isEmpty())
        return Error::gallery(GalleryError::noImages);
    const int index = static_cast<int>(images.indexOf(target));
    return GalleryListing{folder, images, std::max(index, 0)};
}

} // namespace GalleryScanner
