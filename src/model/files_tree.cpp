// The model's side of the sidebar's folder tree: files dropped on a folder move there as one
// undoable change, files dropped between rows give the folder its own order, and the tree is told
// which folders to list again.
#include "model/changes.h"
#include "model/files.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"

#include "core/display_names.h"
#include "core/folder_order.h"
#include "core/motion.h"
#include "platform/beep.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

#include <sys/stat.h>

namespace {

// The file system an entry lives on; a link counts where it lies, not where it points.
std::optional<dev_t> volumeOf(const QString& path, bool followLink) {
    struct stat info;
    const QByteArray name = paths::native(path);
    const int status =
        followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    if (status != 0)
        return std::nullopt;
    return info.st_dev;
}

// A move within one file system is a rename; anything else would be a copy, which a move never
// makes. Without a readable target there is nothing to compare against.
bool onTargetVolume(const QStringList& items, const QString& target) {
    const std::optional<dev_t> volume = volumeOf(target, true);
    if (!volume)
        return true;
    for (const QString& item : items) {
        if (volumeOf(item, false) != volume)
            return false;
    }
    return true;
}

// Items already in the target, the target itself and folders that hold the target stay out.
QStringList movable(const QStringList& items, const QString& target) {
    QStringList accepted;
    for (const QString& given : items) {
        const QString item = paths::standardized(given);
        if (paths::parent(item) == target || item == target ||
            target.startsWith(item + QLatin1Char('/')))
            continue;
        accepted.append(item);
    }
    return accepted;
}

// The place in the folder of the first item whose name is taken there, by an entry of the folder
// or by an item before it.
std::optional<QString> firstTakenName(const QStringList& items, const QString& folder) {
    QSet<QString> names;
    for (const QString& item : items) {
        const QString name = paths::lastComponent(item);
        const QString place = paths::appending(folder, name);
        if (names.contains(name) || fileops::occupied(place))
            return place;
        names.insert(name);
    }
    return std::nullopt;
}

} // namespace

bool Files::moveFiles(const QStringList& items, const QString& target) {
    const QStringList accepted = movable(items, paths::standardized(target));
    if (accepted.isEmpty())
        return false;
    if (!model().browsing().folder() || model().refusedWhileBusy())
        return false;
    if (!onTargetVolume(accepted, target)) {
        model().view().notify(
            tr("Files can only be moved within the same disk. Use File Manager to copy them to "
               "another disk."),
            QStringLiteral("externaldrive.badge.xmark"), false, std::nullopt);
        Beep::play();
        return false;
    }
    Change change;
    change.kind = Change::Group{target, accepted, false, {}};
    change.folder = *model().browsing().folder();
    change.source = accepted.first();
    change.destination = model().likes().selectionFolder();
    model().changes().perform(change);
    return true;
}

// The order is stored once the move of the items from elsewhere is queued, before it runs, so
// the arrivals fall into place. An arrival keeps its name here; a name already taken would fail
// the move and, in the stored order, place the file that holds it instead: such an arrangement is
// refused whole, and so is one whose move is refused.
bool Files::arrange(const QStringList& items, const QString& folder, const QStringList& order) {
    const QString target = paths::standardized(folder);
    QStringList outsiders;
    for (const QString& item : items) {
        const QString path = paths::standardized(item);
        if (paths::parent(path) != target)
            outsiders.append(path);
    }
    if (!outsiders.isEmpty()) {
        if (const std::optional<QString> taken = firstTakenName(outsiders, target)) {
            model().view().setToast(std::nullopt);
            model().view().setErrorMessage(Error::fileExists(*taken).message());
            return false;
        }
        if (!moveFiles(outsiders, target))
            return false;
    }
    FolderOrder::set(order, target);
    if (outsiders.isEmpty())
        emit model().folderOrderChanged(target);
    else
        refreshFolder(target);
    setTreeChanges(m_treeChanges + 1);
    if (model().browsing().isOpenFolder(target))
        withMotion(Motion::snappy(), [&] {
            model().browsing().setImages(FolderOrder::apply(model().browsing().images(), target));
        });
    return true;
}

void Files::refreshTree(const QString& target, const QStringList& items) {
    refreshFolder(target);
    QSet<QString> parents;
    for (const QString& item : items)
        parents.insert(paths::parent(item));
    for (const QString& parent : parents)
        refreshFolder(parent);
    DisplayNames::forget(target);
    setTreeChanges(m_treeChanges + 1);
}

void Files::refreshFolder(const QString& folder) {
    emit model().folderContentsChanged(paths::standardized(folder));
}
