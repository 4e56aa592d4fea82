#include "core/gallery_scanner.h"

#include "core/folder_order.h"
#include "platform/natural_order.h"
#include "platform/paths.h"

#include <QFile>
#include <QStringBuilder>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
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

// Up to eight bytes of an extension, lowercased, in one integer (the known ones all fit), so that
// checking a name neither allocates nor hashes.
std::optional<uint64_t> packedExtension(std::string_view ext) {
    if (ext.empty() || ext.size() > sizeof(uint64_t))
        return std::nullopt;
    uint64_t packed = 0;
    for (const char ch : ext) {
        const bool upper = ch >= 'A' && ch <= 'Z';
        packed = packed << 8 | static_cast<unsigned char>(upper ? ch - 'A' + 'a' : ch);
    }
    return packed;
}

} // namespace

bool isMediaName(std::string_view name) {
    static const std::vector<uint64_t> known = [] {
        std::vector<uint64_t> packed;
        for (const QString& ext : extensions() + videoExtensions())
            packed.push_back(*packedExtension(ext.toStdString()));
        std::sort(packed.begin(), packed.end());
        return packed;
    }();
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::optional<uint64_t> ext = packedExtension(name.substr(dot + 1));
    return ext && std::binary_search(known.begin(), known.end(), *ext);
}

namespace {

bool isRegularFile(int dirFd, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(st.st_mode);
}

// The raw names of a folder's files, one after another in one buffer rather than allocated one by
// one.
class RawNames {
public:
    void append(std::string_view name) {
        m_bytes.append(name);
        m_ends.push_back(m_bytes.size());
    }

    std::string_view operator[](size_t i) const {
        const size_t start = i == 0 ? 0 : m_ends[i - 1];
        return {m_bytes.data() + start, m_ends[i] - start};
    }

    std::vector<std::string_view> views() const {
        std::vector<std::string_view> views;
        views.reserve(m_ends.size());
        for (size_t i = 0; i < m_ends.size(); ++i)
            views.push_back((*this)[i]);
        return views;
    }

private:
    std::string m_bytes;
    std::vector<size_t> m_ends;
};

bool isAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 0; });
}

struct MediaNames {
    RawNames names;
    int unreadable = 0;
};

// Names of the folder's regular, visible media files, in listing order. A name that is not text
// is counted and left out: its decoded path would stand for another file.
Result<MediaNames> listMedia(const QString& folder) {
    DIR* dir = opendir(paths::native(folder).constData());
    if (!dir)
        return Error::posix(errno, folder);
    const int fd = dirfd(dir);
    MediaNames media;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name[0] == '.' || !isMediaName(name) || !isRegularFile(fd, entry))
            continue;
        if (isAscii(name) || paths::fromNative(name))
            media.names.append(name);
        else
            ++media.unreadable;
    }
    closedir(dir);
    return media;
}

// Most names are ASCII, which decodes the same in every locale encoding, much faster; the path is
// built in one allocation.
QString pathOf(const QString& prefix, std::string_view name) {
    if (isAscii(name))
        return prefix % QLatin1StringView(name.data(), std::ssize(name));
    return prefix + QFile::decodeName(QByteArray(name.data(), std::ssize(name)));
}

#if defined(__x86_64__)
__attribute__((target("avx"))) void zeroUpperHalves() {
    __builtin_ia32_vzeroupper();
}
#endif

// Qt's string hash leaves the upper halves of the AVX registers in use (its 256-bit AES path has
// no vzeroupper), and until they are cleared every SSE instruction pays for it: building the
// paths ran five times slower after any QHash lookup of a long string, such as the settings do.
void clearUpperVectorHalves() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx"))
        zeroUpperHalves();
#endif
}

} // namespace

Result<GalleryListing> scan(const QString& opening) {
    const QString target = paths::standardized(paths::resolvingSymlinks(opening));
    if (!paths::isFaithful(opening) || !paths::isFaithful(target))
        return Error::noSuchFile(opening);
    struct stat st;
    if (stat(paths::native(target).constData(), &st) != 0)
        return Error::openFailure(errno, opening);
    const QString folder = S_ISDIR(st.st_mode) ? target : paths::parent(target);

    clearUpperVectorHalves();
    const Result<MediaNames> media = listMedia(folder);
    if (!media)
        return media.error();
    const RawNames& names = media->names;
    const std::vector<qsizetype> order = NaturalOrder::order(names.views());
    const QString prefix = paths::appending(folder, QString());
    QStringList images;
    images.reserve(std::ssize(order));
    for (const qsizetype i : order)
        images.append(pathOf(prefix, names[static_cast<size_t>(i)]));
    images = FolderOrder::apply(images, folder);
    if (images.isEmpty() && media->unreadable == 0)
        return Error::gallery(GalleryError::noImages);
    const int index = static_cast<int>(images.indexOf(target));
    return GalleryListing{folder, images, std::max(index, 0), media->unreadable};
}

} // namespace GalleryScanner
