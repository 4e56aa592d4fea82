/*
 * Searches a folder tree level by level through a queue of paths. readFolder() reads one folder
 * into sorted subfolders and matches; run() turns the matches into hits and puts the subfolders at
 * the back of the queue. Paths stay native bytes until they become hits, so a folder whose name
 * cannot be decoded is still searched.
 */
#include "ui/sidebar/name_walk.h"

#include "core/gallery_scanner.h"
#include "platform/paths.h"
#include "ui/sidebar/name_match.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// The entry's type without following a link; DT_UNKNOWN only where the file system can't tell.
unsigned char entryType(int folderFd, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat st;
    if (fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    if (S_ISDIR(st.st_mode))
        return DT_DIR;
    // Links and special files come out as DT_UNKNOWN, which readFolder() skips.
    return S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

std::string joined(const std::string& folder, const std::string& name) {
    // Keeps a root of "/" from giving "//name".
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// What one folder holds for the walk, each list in byte order of the names.
struct FolderNames {
    std::vector<std::string> subfolders;
    std::vector<std::pair<std::string, bool>> hits;
};

// A folder that can't be opened (gone, no permission, a link) has nothing to give.
FolderNames readFolder(const std::string& folder, const NameMatch& match,
                       const std::atomic_bool& cancelled) {
    FolderNames names;
    // O_NOFOLLOW also refuses a folder that was replaced by a link after its parent was read.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = fdopendir(fd);
    // On success the stream owns fd and closedir() closes it; only after a failure must it be
    // closed here.
    if (!dir) {
        close(fd);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        // Leaves a partial list, which is harmless as run() stops before the next folder. Relaxed
        // order is enough, since the flag guards no other data.
        if (cancelled.load(std::memory_order_relaxed))
            break;
        const std::string_view name = entry->d_name;
        if (name.front() == '.')
            continue;
        const unsigned char type = entryType(fd, entry);
        // Subfolders are kept whether or not their own name matches.
        if (type == DT_DIR)
            names.subfolders.emplace_back(name);
        if (type == DT_DIR || (type == DT_REG && GalleryScanner::isMediaName(name))) {
            if (match.matches(name))
                names.hits.emplace_back(name, type == DT_DIR);
        }
    }
    closedir(dir);
    // readdir() promises no order.
    std::sort(names.subfolders.begin(), names.subfolders.end());
    std::sort(names.hits.begin(), names.hits.end());
    return names;
}

} // namespace

QList<SearchHit> NameWalk::run(const QString& root, const NameMatch& match, qsizetype limit,
                               const std::atomic_bool& cancelled) {
    QList<SearchHit> hits;
    std::deque<std::string> folders{paths::native(root).toStdString()};
    // The limit is checked between folders and again for each hit: with 399 of 400 found, a folder
    // with three matches adds its first.
    while (!folders.empty() && hits.size() < limit && !cancelled.load()) {
        const std::string folder = std::move(folders.front());
        folders.pop_front();
        FolderNames names = readFolder(folder, match, cancelled);
        for (const auto& [name, isFolder] : names.hits) {
            const std::optional<QString> path = paths::fromNative(joined(folder, name));
            // A name that cannot be decoded is skipped and uses up none of the limit.
            if (path && hits.size() < limit)
                hits.append({*path, isFolder});
        }
        for (const std::string& name : names.subfolders)
            folders.push_back(joined(folder, name));
    }
    return hits;
}
