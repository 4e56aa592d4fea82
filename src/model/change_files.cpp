/*
 * Turns each change into file moves, copies, renames and trashings, together with the matching
 * like and clip records in a SelectionStore. The functions keep no state of their own: what one
 * returns is what its counterpart needs later, so the names from carryLikes go to takeBackLikes
 * and the copies from copyIn go to removeUnchangedCopies. Multi-item moves log each finished pair,
 * and moveBackward replays that log in reverse when a later item fails. Failures travel back as
 * Status or Result values. checkRenameTarget only inspects the disk, so it has to run before
 * renameOnDisk.
 */
#include "model/change_files.h"

#include "core/case_rename.h"
#include "platform/digest.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/trash.h"

#include <algorithm>
#include <unistd.h>

namespace ChangeFiles {

namespace {

// Only the last component of the item survives: "/a/b.jpg" in "/c" gives "/c/b.jpg". Two items
// with equal names therefore get the same target, and the no-replace move or copy of the second
// one fails.
QString inFolder(const QString& folder, const QString& item) {
    return paths::appending(folder, paths::lastComponent(item));
}

// Moves each (from, to) pair back, last first; errors are dropped, the caller reports its own.
void moveBackward(const QList<std::pair<QString, QString>>& moved) {
    for (auto it = moved.crbegin(); it != moved.crend(); ++it)
        (void)fileops::moveNoReplace(it->second, it->first);
}

// Compares the first two fingerprint entries, device and inode. A path without a fingerprint
// equals nothing, so checkRenameTarget then treats the name as taken.
bool sameFile(const QString& a, const QString& b) {
    const std::optional<Fingerprint> first = fingerprint(a);
    const std::optional<Fingerprint> second = fingerprint(b);
    return first && second && (*first)[0] == (*second)[0] && (*first)[1] == (*second)[1];
}

// Device, inode, size and modification time agree; the status-change time is not compared, so
// copying the folder elsewhere or a change of owner does not count as an edit.
bool unchanged(const std::optional<QList<qint64>>& recorded,
               const std::optional<Fingerprint>& current) {
    // A missing fingerprint on either side counts as changed, so a copy that can't be verified is
    // never trashed.
    if (!recorded || !current)
        return false;
    // At most the first five entries are compared, and fewer when either list is shorter, which
    // keeps the indexing below in range.
    const qsizetype count = std::min<qsizetype>({5, recorded->size(), qsizetype(current->size())});
    for (qsizetype i = 0; i < count; ++i) {
        if ((*recorded)[i] != (*current)[size_t(i)])
            return false;
    }
    return true;
}

// Converts the fingerprint to the list form that a CopiedGroup::Copy stores. A failure stays
// nullopt, which unchanged() later reads as changed.
std::optional<QList<qint64>> fingerprintList(const QString& path) {
    const std::optional<Fingerprint> taken = fingerprint(path);
    if (!taken)
        return std::nullopt;
    return QList<qint64>(taken->cbegin(), taken->cend());
}

Status trash(const QString& path) {
    const Result<QString> trashed = Trash::moveToTrash(path);
    if (!trashed)
        return trashed.error();
    return success();
}

} // namespace

Result<SelectionResult> like(SelectionStore& store, const QString& item, bool inBatch) {
    // Deferral has to be switched on before select, which may write the record.
    if (inBatch)
        store.deferSaves();
    return store.select(item);
}

Status removeLike(SelectionStore& store, const QString& name, bool inBatch) {
    if (inBatch)
        store.deferSaves();
    // Two layers: the Result tells whether the lookup worked, the optional inside whether a like
    // exists. No like is a success, so repeating the removal is harmless.
    const Result<std::optional<SelectionRecord>> found = store.record(name);
    if (!found)
        return found.error();
    if (!*found)
        return success();
    return store.undo(**found);
}

Result<bool> moveIn(const QString& folder, const QStringList& items) {
    // Asked before the folder is made, since afterwards the answer would be lost. It decides both
    // the cleanup on failure and the returned value.
    const bool create = !fileops::exists(folder);
    if (create) {
        if (Status made = fileops::makeFolder(folder); !made)
            return made.error();
    }
    QList<std::pair<QString, QString>> moved;
    for (const QString& item : items) {
        const QString target = inFolder(folder, item);
        if (Status status = fileops::moveNoReplace(item, target); !status) {
            // The items must leave first, because the folder can only be removed once it is empty.
            moveBackward(moved);
            if (create)
                removeEmptyFolder(folder);
            return status.error();
        }
        moved.append({item, target});
    }
    return create;
}

Status moveBack(const QString& folder, const QStringList& items) {
    // The pairs run from folder to original place here, so moveBackward returns the items to the
    // folder.
    QList<std::pair<QString, QString>> moved;
    for (const QString& item : items) {
        const QString from = inFolder(folder, item);
        if (Status status = fileops::moveNoReplace(from, item); !status) {
            moveBackward(moved);
            return status;
        }
        moved.append({from, item});
    }
    return success();
}

QStringList carryLikes(const QStringList& items,
                       const QList<std::shared_ptr<SelectionStore>>& formerStores,
                       SelectionStore& target, const QString& folder) {
    QStringList made;
    // Item i belongs to former store i; items beyond the shorter list are skipped.
    for (qsizetype i = 0; i < items.size() && i < formerStores.size(); ++i) {
        const QString name = paths::lastComponent(items[i]);
        const Result<std::optional<SelectionRecord>> found = formerStores[i]->record(name);
        if (!found || !*found)
            continue;
        const Result<SelectionResult> liked = target.select(paths::appending(folder, name));
        // Only new likes are listed, so taking them back later leaves alone those the target store
        // already had.
        if (liked && liked->isNew)
            made.append(name);
    }
    return made;
}

Status takeBackLikes(const QStringList& names, SelectionStore& store) {
    for (const QString& name : names) {
        if (Status removed = removeLike(store, name, false); !removed)
            return removed;
    }
    return success();
}

FolderRecords readRecords(const QString& folder, const QString& destination) {
    SelectionStore store(folder, destination);
    const Result<QList<SelectionRecord>> likes = store.records();
    const Result<QList<ClipRecord>> clips = store.clips();
    return {folder, destination, likes ? *likes : QList<SelectionRecord>(),
            clips ? *clips : QList<ClipRecord>()};
}

Result<QList<CopiedGroup::Copy>> copyIn(const QString& folder, const QStringList& items) {
    if (Status made = fileops::makeFolder(folder); !made)
        return made.error();
    QStringList copies;
    for (const QString& item : items) {
        const QString copy = inFolder(folder, item);
        if (Status copied = fileops::copyNoReplace(item, copy); !copied) {
            for (const QString& made : copies)
                ::unlink(paths::native(made).constData());
            removeEmptyFolder(folder);
            return copied.error();
        }
        copies.append(copy);
    }
    // Fingerprints are taken only after every copy has succeeded. One that can't be taken doesn't
    // fail the job.
    QList<CopiedGroup::Copy> result;
    for (const QString& copy : copies)
        result.append({copy, fingerprintList(copy)});
    return result;
}

Result<int> removeUnchangedCopies(const QList<CopiedGroup::Copy>& copies, const QString& folder) {
    int kept = 0;
    for (const CopiedGroup::Copy& copy : copies) {
        // An unchanged copy is trashed, a changed one is counted, and one that is gone is neither.
        // With one untouched, one edited and one deleted copy the result is 1.
        if (unchanged(copy.fingerprint, fingerprint(copy.url))) {
            if (Status trashed = trash(copy.url); !trashed)
                return trashed.error();
        } else if (fileops::occupied(copy.url)) {
            ++kept;
        }
    }
    removeEmptyFolder(folder);
    return kept;
}

// Relies on rmdir refusing a folder that has entries; the result is ignored.
void removeEmptyFolder(const QString& folder) {
    ::rmdir(paths::native(folder).constData());
}

// Folders are not compared, and identical names also give true.
bool isCaseOnly(const QString& from, const QString& to) {
    return paths::lastComponent(from).toLower() == paths::lastComponent(to).toLower();
}

Status checkRenameTarget(const QString& from, const QString& to) {
    if (!fileops::occupied(to))
        return success();
    // Both tests are needed: a hard link under an unrelated name is the same file too, yet its
    // name must still count as taken.
    if (isCaseOnly(from, to) && sameFile(from, to))
        return success();
    return Error::fileExists(to);
}

Status renameOnDisk(const QString& from, const QString& to, bool caseOnly) {
    return caseOnly ? CaseRename::run(from, to) : fileops::moveNoReplace(from, to);
}

Status renameInRecords(const QString& folder, const QString& destination, const QString& fromName,
                       const QString& toName) {
    SelectionStore store(folder, destination);
    return store.renameSource(fromName, toName);
}

Status removeWrittenVideo(const QString& output, const QString& recorded) {
    const Result<QString> current = digest(output);
    // Without a current digest nothing can be compared, so the file stays where it is.
    if (!current)
        return current.error();
    if (*current != recorded)
        return Error::gallery(GalleryError::changedCopy);
    return trash(output);
}

} // namespace ChangeFiles
