// Keeping records right when source files are renamed, or copied or moved into another folder
// that likes into the same destination.
#include "core/selection_store.h"

#include "platform/file_ops.h"
#include "platform/paths.h"

#include <algorithm>

// An unusable name or a missing destination counts as success with nothing to rename. Likes and
// clips are saved one after the other, not as one step, so an error from the clips half can come
// back with the likes already renamed.
Status SelectionStore::renameSource(const QString& from, const QString& to) {
    if (!safeName(from) || !safeName(to) || !fileops::exists(m_destinationFolder))
        return success();
    Result<QList<SelectionRecord>> likes = records();
    if (!likes)
        return likes.error();
    bool renamed = false;
    for (SelectionRecord& record : *likes) {
        if (record.sourceName == from) {
            record.sourceName = to;
            renamed = true;
        }
    }
    if (renamed) {
        if (Status saved = save(*likes); !saved)
            return saved;
    }
    Result<QList<ClipRecord>> own = clips();
    if (!own)
        return own.error();
    // Cleared for the second half: left true by a renamed like, it would rewrite the clips with
    // nothing changed.
    renamed = false;
    for (ClipRecord& clip : *own) {
        if (clip.sourceName == from) {
            clip.sourceName = to;
            renamed = true;
        }
    }
    return renamed ? saveClips(*own) : success();
}

Result<SelectionStore::Adopted> SelectionStore::adopt(const QSet<QString>& names,
                                                      const QString& otherFolder) {
    // Links are resolved before the comparison, and both halves below match records against this
    // resolved path.
    const QString other = paths::resolvingSymlinks(otherFolder);
    if (other == m_sourceFolder || !fileops::exists(m_destinationFolder))
        return Adopted{};
    const Result<QList<SelectionRecord>> likes = adoptLikes(names, other);
    if (!likes)
        return likes.error();
    const Result<QList<ClipRecord>> clips = adoptClips(names, other);
    if (!clips)
        return clips.error();
    // Likes are listed by source name and clips by file name, the same keys that forget() matches
    // on.
    Adopted adopted;
    for (const SelectionRecord& record : *likes)
        adopted.likes.append(record.sourceName);
    for (const ClipRecord& clip : *clips)
        adopted.clips.append(clip.fileName);
    return adopted;
}

// Both folders then like the same copy; the other folder keeps its ownership.
Result<QList<SelectionRecord>> SelectionStore::adoptLikes(const QSet<QString>& names,
                                                          const QString& other) {
    // Every folder's records are needed here, both to find the other folder's likes and because
    // the write below replaces the whole list.
    const Result<QList<SelectionRecord>> all = allRecords();
    if (!all)
        return all.error();
    // Sources already liked from this folder are skipped, or one source would get two records.
    // Given a.mov and b.mov with a.mov already liked here, only b.mov is adopted.
    QSet<QString> ownNames;
    for (const SelectionRecord& record : *all) {
        if (belongs(record.sourceFolder))
            ownNames.insert(record.sourceName);
    }
    QList<SelectionRecord> made;
    for (const SelectionRecord& record : *all) {
        if (hasFolderPath(record.sourceFolder, other) && names.contains(record.sourceName) &&
            !ownNames.contains(record.sourceName) &&
            fileops::exists(inDestination(record.savedName)))
            made.append(
                {record.sourceName, record.savedName, record.digest, false, m_sourceFolder});
    }
    // On a failed write, false drops the list from memory, so the next read goes back to the file.
    if (!made.isEmpty()) {
        if (Status written = write(*all + made, false); !written)
            return written.error();
    }
    return made;
}

Result<QList<ClipRecord>> SelectionStore::adoptClips(const QSet<QString>& names,
                                                     const QString& other) {
    const Result<QList<ClipRecord>> all = allClips();
    if (!all)
        return all.error();
    // Clips are told apart by file name because one video can have several; going by source name,
    // one clip held here would keep out the others.
    QSet<QString> ownFiles;
    for (const ClipRecord& clip : *all) {
        if (belongs(clip.sourceFolder))
            ownFiles.insert(clip.fileName);
    }
    QList<ClipRecord> made;
    // Taken by value: the copy gets this folder as its source while the other folder's record
    // stays as it was.
    for (ClipRecord clip : *all) {
        if (hasFolderPath(clip.sourceFolder, other) && names.contains(clip.sourceName) &&
            !ownFiles.contains(clip.fileName) && fileops::exists(inDestination(clip.fileName))) {
            clip.sourceFolder = m_sourceFolder;
            made.append(clip);
        }
    }
    if (!made.isEmpty()) {
        if (Status written = writeClips(*all + made); !written)
            return written.error();
    }
    return made;
}

// An empty list leaves its record file unwritten. Likes go first, and a failure there returns
// before the clips are touched.
Status SelectionStore::forget(const QStringList& likes, const QStringList& clips) {
    if (!fileops::exists(m_destinationFolder))
        return success();
    if (!likes.isEmpty()) {
        if (Status forgotten = forgetLikes(likes); !forgotten)
            return forgotten;
    }
    return clips.isEmpty() ? success() : forgetClips(clips);
}

// A copy owned by a forgotten like passes to the first remaining like of that copy.
Status SelectionStore::forgetLikes(const QStringList& likes) {
    const Result<QList<SelectionRecord>> all = allRecords();
    if (!all)
        return all.error();
    // The split is finished before any heir is sought, since an heir may stand later in the list
    // than the like it inherits from. Another folder's like of the same source name is kept.
    QList<SelectionRecord> kept;
    QList<SelectionRecord> taken;
    for (const SelectionRecord& record : *all)
        (belongs(record.sourceFolder) && likes.contains(record.sourceName) ? taken : kept)
            .append(record);
    // If the forgotten like owned its copy and two kept records name the same saved file, the
    // earlier one becomes owner. With no such record the ownership simply ends; the file itself is
    // not removed here.
    for (const SelectionRecord& gone : taken) {
        if (!gone.ownsCopy)
            continue;
        const auto heir = std::find_if(kept.begin(), kept.end(), [&](const SelectionRecord& r) {
            return r.savedName == gone.savedName;
        });
        if (heir != kept.end())
            heir->ownsCopy = true;
    }
    return write(kept, false);
}

Status SelectionStore::forgetClips(const QStringList& clips) {
    Result<QList<ClipRecord>> all = allClips();
    if (!all)
        return all.error();
    // An adopted clip has one record per folder under the same file name, so the folder must match
    // too or the other folder would lose its record.
    all->removeIf([&](const ClipRecord& clip) {
        return belongs(clip.sourceFolder) && clips.contains(clip.fileName);
    });
    return writeClips(*all);
}
