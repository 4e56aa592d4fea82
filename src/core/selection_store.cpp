// Construction, which records belong to a store, and the likes: like, undo, undo all.
#include "core/selection_store.h"

#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/temporaries.h"
#include "platform/trash.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Error changedCopy() {
    return Error::gallery(GalleryError::changedCopy);
}

// "IMG_1 (2).jpg", "notes (2)", "a.tar (2).gz"; a stem too long for the number to fit a name is
// cut short.
QString numberedCopyName(const QString& name, int number) {
    // The extension comes without its dot, so the dot is put back after the number. Number and
    // extension go to fittingName as one suffix, apart from the stem.
    const auto [stem, extension] = paths::splitExtension(name);
    const QString numbered = QStringLiteral(" (%1)").arg(number);
    return paths::fittingName(stem, extension.isEmpty() ? numbered
                                                        : numbered + QLatin1Char('.') + extension);
}

// lstat does not follow links, so a link to an identical file is not regular here and placeCopy
// won't take it as a copy. A path that can't be examined counts as not regular.
bool isRegularFile(const QString& path) {
    struct stat info;
    return ::lstat(paths::native(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// The members are initialized in the order the header declares them, and each folder is derived
// from the one before, so that order must stay. For "/p/Trip" without a destination, the
// destination is "/p/Trip/Beğenilenler" and its parent is "/p/Trip" again, the equality that
// belongs tests.
SelectionStore::SelectionStore(const QString& folder, const std::optional<QString>& destination,
                               TrashOperation trash)
    : m_sourceFolder(paths::resolvingSymlinks(folder)),
      m_destinationFolder(destination ? paths::resolvingSymlinks(*destination)
                                      : paths::appending(m_sourceFolder, defaultFolderName())),
      m_destinationParent(paths::parent(m_destinationFolder)), m_trash(std::move(trash)) {}

SelectionStore::TrashOperation SelectionStore::defaultTrash() {
    return [](const QString& path) -> Status {
        const Result<QString> trashed = Trash::moveToTrash(path);
        if (!trashed)
            return trashed.error();
        return success();
    };
}

const QString SelectionStore::copyPrefix = QStringLiteral(".morvane-copy-");
const QString SelectionStore::exportPrefix = QStringLiteral(".morvane-export-");

QString SelectionStore::defaultFolderName() {
    return QStringLiteral("Beğenilenler");
}

bool SelectionStore::occupied(const QString& path) {
    return fileops::occupied(path);
}

QString SelectionStore::inDestination(const QString& name) const {
    return paths::appending(m_destinationFolder, name);
}

// Compares the paths alone, without the claim on vanished folders that belongs adds.
bool SelectionStore::hasFolderPath(const std::optional<QString>& recordFolder,
                                   const QString& folder) const {
    return recordFolder.value_or(m_destinationParent) == folder;
}

// A record without a folder belongs to the destination's parent. The folder holding the
// destination also claims the records of folders that no longer exist (moved, renamed, deleted).
bool SelectionStore::belongs(const std::optional<QString>& recordFolder) const {
    const QString folder = recordFolder.value_or(m_destinationParent);
    if (folder == m_sourceFolder)
        return true;
    // Only the store whose folder directly holds the destination gets this far with true. If
    // "/p/Old" is gone, its records in "/p/Trip/Beğenilenler" fall to the store of "/p/Trip",
    // while a store of "/p/Other" using the same destination does not see them.
    return m_destinationParent == m_sourceFolder && !fileops::exists(folder);
}

// Includes records whose copy is missing, unlike records(). Code that changes one record and saves
// the rest should start from this list, because save drops whatever it isn't given.
Result<QList<SelectionRecord>> SelectionStore::ownRecords() {
    const Result<QList<SelectionRecord>> all = allRecords();
    if (!all)
        return all;
    return filtered(*all, true);
}

Result<QList<SelectionRecord>> SelectionStore::records() {
    Result<QList<SelectionRecord>> own = ownRecords();
    if (own)
        own->removeIf([this](const SelectionRecord& record) {
            return !fileops::exists(inDestination(record.savedName));
        });
    return own;
}

Result<QList<ClipRecord>> SelectionStore::clips() {
    Result<QList<ClipRecord>> all = allClips();
    if (all)
        all->removeIf([this](const ClipRecord& clip) {
            return !belongs(clip.sourceFolder) || !fileops::exists(inDestination(clip.fileName));
        });
    return all;
}

// Replaces this store's whole set: an own record left out of the argument is deleted. The other
// folders' records are read anew and come first, in their old order, followed by own. If that read
// fails nothing is written, so the other folders' likes can't be lost to a partial list.
Status SelectionStore::save(const QList<SelectionRecord>& own) {
    const Result<QList<SelectionRecord>> all = allRecords();
    if (!all)
        return all.error();
    return write(filtered(*all, false) + own, false);
}

// The same replacement for clips: own must be this store's complete list.
Status SelectionStore::saveClips(const QList<ClipRecord>& own) {
    const Result<QList<ClipRecord>> all = allClips();
    if (!all)
        return all.error();
    return writeClips(filtered(*all, false) + own);
}

Result<SelectionResult> SelectionStore::select(const QString& file) {
    // Links are resolved first, so a link inside the folder that points to a file elsewhere is
    // refused by the check below.
    const QString source = paths::resolvingSymlinks(file);
    if (paths::parent(source) != m_sourceFolder)
        return Error::gallery(GalleryError::sourceChanged);
    if (Status valid = validateFolder(true); !valid)
        return valid.error();
    const Result<QList<SelectionRecord>> own = ownRecords();
    if (!own)
        return own.error();
    // Taken before hashing, so that a change to the source during the hash or the copy shows up as
    // a different fingerprint in copyVerified.
    const std::optional<Fingerprint> before = fingerprint(source);
    const Result<QString> sourceDigest = digest(source);
    if (!sourceDigest)
        return sourceDigest.error();
    const QString name = paths::lastComponent(source);
    // Liking an unchanged file again returns the earlier record with isNew false and writes
    // nothing.
    if (const auto reused = reusable(*own, name, *sourceDigest))
        return SelectionResult{*reused, inDestination(reused->savedName), false};

    const Result<Placed> placed = placeCopy(source, *sourceDigest, before);
    if (!placed)
        return placed.error();
    const SelectionRecord record{name, placed->name, *sourceDigest, placed->owned, m_sourceFolder};
    QList<SelectionRecord> kept = *own;
    // Keeps one own record for each source name: a file edited since its last like ends up with
    // the record of its new copy only. The new record goes last, which record() relies on.
    kept.removeIf([&](const SelectionRecord& r) { return r.sourceName == name; });
    kept.append(record);
    if (Status saved = save(kept); !saved)
        return saved.error();
    return SelectionResult{record, inDestination(placed->name), true};
}

// The first own record of the name and digest, when its copy is still in place. A copy that
// can't be hashed (a link put in its place, an unreadable file) is simply not in place.
std::optional<SelectionRecord> SelectionStore::reusable(const QList<SelectionRecord>& own,
                                                        const QString& name,
                                                        const QString& sourceDigest) {
    const auto match = std::find_if(own.begin(), own.end(), [&](const SelectionRecord& record) {
        return record.sourceName == name && record.digest == sourceDigest;
    });
    // The occupied test spares hashing a copy that is gone.
    if (match == own.end() || !occupied(inDestination(match->savedName)))
        return std::nullopt;
    const Result<QString> copyDigest = digest(inDestination(match->savedName));
    if (!copyDigest || *copyDigest != sourceDigest)
        return std::nullopt;
    return *match;
}

// The first name that is free (a new, owned copy) or holds an identical regular file (taken as
// the copy, not owned).
Result<SelectionStore::Placed> SelectionStore::placeCopy(const QString& source,
                                                         const QString& sourceDigest,
                                                         const std::optional<Fingerprint>& before) {
    const QString name = paths::lastComponent(source);
    // Number 1 is the plain name. If "a.jpg" holds another picture and "a (2).jpg" is free, the
    // copy goes there and is owned; if "a (2).jpg" already holds the same bytes, it is used as it
    // is and not owned. The loop has no upper limit and ends at the first such name.
    for (int number = 1;; ++number) {
        const QString candidate = number == 1 ? name : numberedCopyName(name, number);
        const QString target = inDestination(candidate);
        if (!occupied(target)) {
            // A failed copy ends the like; the next number is not tried.
            if (Status copied = copyVerified(source, target, sourceDigest, before); !copied)
                return copied.error();
            return Placed{candidate, true};
        }
        if (isRegularFile(target)) {
            // A file that can't be hashed is treated like one with other content, and the search
            // goes on.
            const Result<QString> existing = digest(target);
            if (existing && *existing == sourceDigest)
                return Placed{candidate, false};
        }
    }
}

// The copy is made under a hidden name and moved to the target without replacing anything, so
// the target never shows a partial file and a name taken meanwhile fails the like. When the
// source's fingerprint moved while it was hashed and copied, the copy must match the digest.
Status SelectionStore::copyVerified(const QString& source, const QString& target,
                                    const QString& sourceDigest,
                                    const std::optional<Fingerprint>& before) {
    // The temporary lies in the destination folder itself, so the final move stays within one
    // folder.
    const QString temporary = inDestination(Temporaries::name(copyPrefix));
    if (Status copied = fileops::copyNoReplace(source, temporary); !copied)
        return aboutDestination(copied.error(), temporary);
    if (Status moved = fileops::moveNoReplace(temporary, target); !moved) {
        ::unlink(paths::native(temporary).constData());
        return aboutDestination(moved.error(), temporary);
    }
    // An unchanged fingerprint saves hashing the copy. Without an earlier fingerprint, or when the
    // source can't be examined any more, the copy is hashed.
    if (before && fingerprint(source) == before)
        return success();
    const Result<QString> copyDigest = digest(target);
    if (!copyDigest)
        return copyDigest.error();
    // The source was touched but the copied bytes are still those hashed at the start, so the like
    // stands.
    if (*copyDigest == sourceDigest)
        return success();
    (void)m_trash(target);
    // The copy holds other bytes than the digest to be recorded. The result of trashing it is
    // ignored, since the like fails with this error either way.
    return Error::gallery(GalleryError::sourceChanged);
}

// The person never saw the hidden temporary: a failure there is told as one of the destination.
Error SelectionStore::aboutDestination(const Error& error, const QString& temporary) const {
    if (error.path() != temporary)
        return error;
    // Keeps the error code and replaces only the path. Errors about another path, such as the
    // source, are returned unchanged above.
    return Error::posix(error.code(), m_destinationFolder);
}

Status SelectionStore::undo(const SelectionRecord& record) {
    Result<QList<SelectionRecord>> own = ownRecords();
    if (!own)
        return own.error();
    // The comparison covers all fields, so a record that was already undone or has changed since
    // is not touched and the call succeeds.
    if (!own->contains(record))
        return success();
    // If the copy is already gone, only the record is removed.
    if (fileops::exists(inDestination(record.savedName))) {
        // The file goes first: when it can't be trashed, the record stays and the undo can be
        // tried again.
        if (Status trashed = trashOwnedCopy(record); !trashed)
            return trashed;
    }
    own->removeAll(record);
    // save reads the full list again, so ownership that trashOwnedCopy handed to another store's
    // record is kept.
    return save(*own);
}

// A copy that another folder's like also uses goes to that like instead of the Trash.
Result<bool> SelectionStore::handOver(const SelectionRecord& record) {
    Result<QList<SelectionRecord>> all = allRecords();
    if (!all)
        return false;
    for (SelectionRecord& other : *all) {
        // Say folder A owns "a.jpg" and folder B's like found it there, unowned. Undoing A's like
        // makes B's record the owner and leaves the file, and a later undo in B can then trash it.
        // The first matching record takes over.
        if (other.savedName == record.savedName && other.sourceFolder != record.sourceFolder &&
            !other.ownsCopy) {
            other.ownsCopy = true;
            if (Status written = write(*all, false); !written)
                return written.error();
            return true;
        }
    }
    return false;
}

// Success means the like may be dropped, not that a file was moved: a copy that isn't owned, or
// was handed over, stays where it is. An owned copy goes to the Trash only while it is a regular
// file with the recorded digest, so one edited by the person is kept and reported as changed.
Status SelectionStore::trashOwnedCopy(const SelectionRecord& record) {
    if (!record.ownsCopy)
        return success();
    const Result<bool> handed = handOver(record);
    if (!handed)
        return handed.error();
    if (*handed)
        return success();
    const QString copy = inDestination(record.savedName);
    struct stat info;
    if (::lstat(paths::native(copy).constData(), &info) != 0)
        return Error::posix(errno, copy);
    // lstat looks at the entry itself, so a link put in the copy's place is refused before
    // anything is hashed through it.
    if (!S_ISREG(info.st_mode))
        return changedCopy();
    const Result<QString> copyDigest = digest(copy);
    if (!copyDigest)
        return copyDigest.error();
    if (*copyDigest != record.digest)
        return changedCopy();
    return m_trash(copy);
}

Result<std::optional<SelectionRecord>> SelectionStore::record(const QString& sourceName) {
    const Result<QList<SelectionRecord>> own = ownRecords();
    if (!own)
        return own.error();
    // Searched from the end because select appends, so the latest like wins. Finding none is a
    // success with an empty optional, distinct from a failed read.
    for (auto it = own->crbegin(); it != own->crend(); ++it) {
        if (it->sourceName == sourceName && fileops::exists(inDestination(it->savedName)))
            return std::optional<SelectionRecord>(*it);
    }
    return std::optional<SelectionRecord>();
}

Result<BulkUndoResult> SelectionStore::undoAll() {
    const Result<QList<SelectionRecord>> present = records();
    if (!present)
        return present.error();
    BulkUndoResult result;
    if (present->isEmpty())
        return result;
    // One failure does not stop the rest. With three likes, one of whose copies was edited, two
    // end up in removed and one in remaining, with one line in failures.
    for (const SelectionRecord& record : *present) {
        if (Status trashed = trashOwnedCopy(record); trashed) {
            result.removed.append(record);
        } else {
            result.remaining.append(record);
            result.failures.append(record.sourceName + QStringLiteral(": ") +
                                   trashed.error().message());
        }
    }
    // Saved once, after the loop. Own records whose copy was already missing were never in
    // present, so this drops them as well.
    if (Status saved = save(result.remaining); !saved)
        return saved.error();
    return result;
}
