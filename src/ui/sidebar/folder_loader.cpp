/*
 * Reads folders on a small thread pool and installs what they hold into cached nodes. children()
 * answers at once from the node and calls start() when a listing is due; the worker runs list(),
 * and install() is queued back to the loader's thread. Workers handle only copied paths and
 * entries, while nodes, cache and flags are touched on the loader's thread alone, so there are no
 * locks. refresh() just marks a node, and the next children() call acts on the mark.
 */
#include "ui/sidebar/folder_loader.h"

#include "core/folder_order.h"
#include "core/gallery_scanner.h"
#include "platform/natural_order.h"
#include "platform/paths.h"

#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Kind { folder, file, other };

// Links count as what they point to for files, never for folders: a link to a folder could lead
// the tree round in a circle.
Kind kindOf(int dirFd, const dirent& entry) {
    struct stat info;
    switch (entry.d_type) {
    case DT_DIR:
        return Kind::folder;
    case DT_REG:
        return Kind::file;
    case DT_LNK:
        // Flags of 0 make fstatat() follow the link; a link whose target is gone fails here and is
        // left out.
        if (::fstatat(dirFd, entry.d_name, &info, 0) != 0)
            return Kind::other;
        return S_ISREG(info.st_mode) ? Kind::file : Kind::other;
    // Some file systems do not report a type, so the entry itself is asked, without following it:
    // a link to a folder is not taken for a folder here either.
    case DT_UNKNOWN:
        if (::fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::other;
        if (S_ISDIR(info.st_mode))
            return Kind::folder;
        return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode) ? Kind::file : Kind::other;
    default:
        return Kind::other;
    }
}

// The names kept from one listing, in one buffer.
struct Names {
    std::vector<std::string> names;

    // The views point into the strings of names, so they hold only while this object lives and its
    // vector is unchanged.
    std::vector<std::string_view> views() const { return {names.begin(), names.end()}; }
};

QStringList sortedPaths(const QString& folder, const Names& names) {
    const std::vector<std::string_view> views = names.views();
    QStringList sorted;
    sorted.reserve(std::ssize(views));
    // The order comes as indexes into views, which leaves the strings themselves in place.
    for (const qsizetype i : NaturalOrder::order(views)) {
        const std::string_view name = views[size_t(i)];
        // A name that cannot be turned into text gets no path and so no row.
        if (const std::optional<QString> text = paths::fromNative(name))
            sorted.append(paths::appending(folder, *text));
    }
    return sorted;
}

// A root is followed when it is a link: ~/Pictures is often one, to another disk. Links below a
// root are never followed, so the tree still cannot go round in a circle.
bool isFolderOnDisk(const QString& path) {
    struct stat info;
    return ::stat(paths::native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

FolderLoader::FolderLoader(QObject* parent) : QObject(parent) {
    // The checks of resolve() share these two threads with the listings, so a slow disk can hold
    // up both.
    m_pool.setMaxThreadCount(2);
}

QList<FolderLoader::Entry> FolderLoader::list(const QString& folder) {
    DIR* dir = ::opendir(paths::native(folder).constData());
    if (!dir)
        return {};
    Names folders;
    Names files;
    while (const dirent* entry = ::readdir(dir)) {
        // This drops "." and ".." along with the hidden entries.
        if (entry->d_name[0] == '.')
            continue;
        const Kind kind = kindOf(::dirfd(dir), *entry);
        if (kind == Kind::folder)
            folders.names.emplace_back(entry->d_name);
        else if (kind == Kind::file &&
                 GalleryScanner::isMedia(QString::fromLocal8Bit(entry->d_name)))
            files.names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    QList<Entry> entries;
    for (const QString& path : sortedPaths(folder, folders))
        entries.append({path, true});
    // Files are put in name order first, and the folder's own order is applied to that.
    for (const QString& path : FolderOrder::apply(sortedPaths(folder, files), folder))
        entries.append({path, false});
    return entries;
}

FolderItem* FolderLoader::find(const QString& path) const {
    const auto found = m_cache.find(path);
    return found == m_cache.end() ? nullptr : found->second.get();
}

void FolderLoader::resolve(const QStringList& paths) {
    QStringList unknown;
    for (const QString& path : paths) {
        // A path still being checked for an earlier call is not checked again; that call's
        // resolved() covers it.
        if (!find(path) && !m_resolving.contains(path))
            unknown.append(path);
    }
    // With nothing to learn, no resolved() is emitted for this call.
    if (unknown.isEmpty())
        return;
    m_resolving.append(unknown);
    m_pool.start([this, unknown] {
        QList<Entry> entries;
        for (const QString& path : unknown)
            entries.append({path, isFolderOnDisk(path)});
        // The node must be made on the loader's thread. The loader outlives its workers, because
        // the pool's destructor waits for them, and a call still queued when the loader goes is
        // dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, entries] {
                for (const Entry& entry : entries) {
                    m_resolving.removeOne(entry.url);
                    make(entry.url, entry.isFolder);
                }
                emit resolved();
            },
            Qt::QueuedConnection);
    });
}

FolderItem* FolderLoader::make(const QString& path, bool isFolder) {
    // operator[] leaves an empty pointer for a new path. Nodes live on the heap, so pointers
    // handed out stay good when the map grows.
    std::unique_ptr<FolderItem>& node = m_cache[path];
    if (!node)
        node = std::make_unique<FolderItem>(path, isFolder);
    return node.get();
}

std::optional<QList<FolderItem*>> FolderLoader::children(FolderItem& node) {
    if (!node.isFolder())
        return std::nullopt;
    // An empty list, unlike nullopt, says that this is a folder whose contents are not known yet.
    // Asking again while the listing runs starts no second one.
    if (node.m_state == FolderItem::Children::notLoaded) {
        if (!node.m_loading)
            start(node);
        return QList<FolderItem*>();
    }
    // The old children are still returned below while the new listing runs, so an open folder does
    // not empty itself on each refresh.
    if (node.m_stale && !node.m_loading)
        start(node);
    if (node.m_state == FolderItem::Children::none)
        return std::nullopt;
    return node.m_children;
}

void FolderLoader::start(FolderItem& node) {
    node.m_loading = true;
    // Cleared before the read begins: a refresh() during the read sets it again, and install()
    // then lists once more. Clearing it in install() would lose that change.
    node.m_stale = false;
    m_pool.start([this, folder = node.url()] {
        const QList<Entry> entries = list(folder);
        QMetaObject::invokeMethod(
            this, [this, folder, entries] { install(folder, entries); }, Qt::QueuedConnection);
    });
}

void FolderLoader::install(const QString& folder, const QList<Entry>& entries) {
    // The node is still there, since nothing removes one from the cache.
    FolderItem* node = find(folder);
    node->m_loading = false;
    // Only pointers are dropped; the cache owns the nodes, so a child listed again keeps its own
    // children and state.
    node->m_children.clear();
    for (const Entry& entry : entries)
        node->m_children.append(make(entry.url, entry.isFolder));
    node->m_state = entries.isEmpty() ? FolderItem::Children::none : FolderItem::Children::list;
    changed(*node);
    // The folder changed while it was being read: this listing may already be out of date.
    if (node->m_stale)
        start(*node);
}

void FolderLoader::refresh(const QString& folder) {
    const QString path = paths::standardized(folder);
    if (FolderItem* node = find(path))
        node->m_stale = true;
    // Done even when the folder has no node, because folders above it may have one.
    raiseVersions(path);
}

void FolderLoader::reorder(const QString& folder) {
    FolderItem* node = find(paths::standardized(folder));
    if (!node || node->m_state != FolderItem::Children::list)
        return;
    QList<FolderItem*> folders;
    QStringList files;
    QHash<QString, FolderItem*> byURL;
    // Folders keep their order and stay in front. Only the files are given to FolderOrder, and
    // byURL leads from each returned path back to its node.
    for (FolderItem* child : node->m_children) {
        if (child->isFolder()) {
            folders.append(child);
        } else {
            files.append(child->url());
            byURL.insert(child->url(), child);
        }
    }
    node->m_children = folders;
    // Relies on apply() returning only paths it was given: value() gives a null node for any
    // other.
    for (const QString& url : FolderOrder::apply(files, node->url()))
        node->m_children.append(byURL.value(url));
    changed(*node);
}

void FolderLoader::changed(FolderItem& node) {
    // Versions and generation rise before the signal, so its listeners read the new numbers.
    raiseVersions(node.url());
    ++m_generation;
    emit listed(&node);
}

void FolderLoader::raiseVersions(const QString& path) {
    // For "/a/b" this raises "/a/b", "/a" and "/", passing over those without a node. The break
    // ends the climb at the root, whatever parent() gives for it.
    for (QString at = path; !at.isEmpty(); at = paths::parent(at)) {
        if (FolderItem* node = find(at))
            ++node->m_version;
        if (at == QLatin1String("/"))
            break;
    }
}
