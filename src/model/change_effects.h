#pragma once

#include "core/clip_record.h"
#include "model/edit_state.h"
#include "model/folder_records.h"
#include "model/toast.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The change engine's one view of the model whose files it changes: what it asks about the opened
// folder and where likes go, and what its runs did that the model must show. Main thread only;
// the engine calls these between the file jobs of a run.
class ChangeEffects {
public:
    // A like or unlike a run made in a folder's records.
    struct LikeMark {
        QString url;
        QString folder;
        bool liked = false;
    };

    // What a clip run did to the clip records of a folder in a destination (both resolved and
    // standardized, as the record store has them).
    struct ClipsChange {
        QString folder;
        QString destination;
        // Records whose files went, and the new ones, in order.
        QList<ClipRecord> removed;
        QList<ClipRecord> made;
        // The records the run set out to remove, the selected one among them is unselected.
        QList<ClipRecord> going;
    };

    virtual ~ChangeEffects() = default;

    // --- Asked: the opened folder, the like destinations and the saving flag.

    virtual const std::optional<QString>& openedFolder() const = 0;
    // The folder, standardized, is the open one.
    virtual bool isOpenFolder(const QString& folder) const = 0;
    // Where the likes of the folder's files go now.
    virtual QString likeDestination(const QString& folder) const = 0;
    // The destination a folder's likes go to when none was chosen.
    virtual QString defaultDestination(const QString& folder) const = 0;
    // The destination remembered for the folder, while something still exists there.
    virtual std::optional<QString> savedDestination(const QString& folder) const = 0;
    // Remembers the folder's destination; none forgets it.
    virtual void rememberDestination(const std::optional<QString>& destination,
                                     const QString& folder) = 0;
    virtual bool isSaving() const = 0;
    virtual void setSaving(bool saving) = 0;
    // While the opened folder lists nothing, its empty state holds none of its likes and clips:
    // the destination whose records are read before items join the list again. None while the
    // list holds items or no folder is open.
    virtual std::optional<QString> refillDestination() const = 0;

    // --- Reported: what a finished run changed.

    // Files left or joined the opened folder.
    virtual void removeFromList(const QSet<QString>& urls) = 0;
    virtual void insertIntoList(const QStringList& urls) = 0;
    // Files joined the opened folder's empty list, with the folder's records read for them: the
    // likes, clips and destination show together with the items.
    virtual void refillList(const QStringList& urls, const FolderRecords& records) = 0;
    // The mark of one like or unlike run on its own.
    virtual void markLike(const LikeMark& mark) = 0;
    // The marks a batch collected, once when it closes.
    virtual void applyLikes(const QList<LikeMark>& marks) = 0;
    // A file was renamed, forwards or backwards.
    virtual void renamed(const QString& from, const QString& to) = 0;
    // A file was moved; whatever refers to it by location follows it.
    virtual void remapReferences(const QString& from, const QString& to) = 0;
    // The folder tree lists these folders again.
    virtual void refreshFolder(const QString& folder) = 0;
    virtual void refreshTree(const QString& target, const QStringList& items) = 0;
    // The open folder's like records are read again behind the queued changes.
    virtual void reloadDestinationContents() = 0;
    // Items are back in the folder the change came from: it is browsed again.
    virtual void browse(const QString& folder) = 0;
    // A video's edit state, given back the next time it is shown.
    virtual void applyEdit(const EditState& state, const QString& url) = 0;
    // The item went to the Trash (inTrash), or was put back.
    virtual void trashed(const QString& url, bool inTrash) = 0;
    // The open folder's clip list follows a clip run, when it shows that folder and destination.
    virtual void clipsChanged(const ClipsChange& change) = 0;
    // Clip files cut again under new records: every history entry naming an old one (by id)
    // names its replacement.
    virtual void remapClips(const QHash<QString, ClipRecord>& replacements) = 0;
    // A status message that stays while a long run works, until another replaces it.
    virtual void reportProgress(const QString& message, const QString& systemImage) = 0;
    // A status message of a run that went well.
    virtual void report(const QString& message, const QString& systemImage,
                        std::optional<Toast::Action> action) = 0;
    // The alert of a run that failed; it replaces the status message.
    virtual void alert(const QString& message) = 0;
};
