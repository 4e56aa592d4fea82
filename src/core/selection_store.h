#pragma once

#include "core/clip_record.h"
#include "core/selection_record.h"
#include "platform/digest.h"
#include "platform/error.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The like and clip records of one source folder inside one destination folder. A like copies a
// file into the destination, checks the copy against the digest of the original and records it
// in ".velto-selections.json"; clips cut from videos are recorded in ".velto-clips.json". Undoing
// moves only unchanged copies that this application made to the Trash. Both record files are
// shared by every source folder that likes into the destination: each store changes only its own
// records and keeps the others in place.
//
// Not thread-safe: use an instance from one serial work queue at a time. Instances for the same
// destination stay coherent through the likes file's fingerprint.
class SelectionStore {
public:
    // Moves a file to the Trash; the default is the freedesktop Trash.
    using TrashOperation = std::function<Status(const QString& path)>;

    // What adopt() took over: liked source names and clip file names, for forget().
    struct Adopted {
        QStringList likes;
        QStringList clips;
        bool operator==(const Adopted&) const = default;
    };

    // Resolves links in both folders; without a destination, the folder's "Beğenilenler".
    // Touches nothing on disk.
    explicit SelectionStore(const QString& folder,
                            const std::optional<QString>& destination = std::nullopt,
                            TrashOperation trash = defaultTrash());
    SelectionStore(const SelectionStore&) = delete;
    SelectionStore& operator=(const SelectionStore&) = delete;

    static TrashOperation defaultTrash();
    static QString defaultFolderName();
    static const QString likesFileName;
    static const QString clipsFileName;
    // How the hidden names of copies in the making begin (see Temporaries).
    static const QString copyPrefix;
    // How the hidden names of clips and videos being written begin.
    static const QString exportPrefix;
    // Any entry, a dangling symbolic link included, occupies a name.
    static bool occupied(const QString& path);
    static std::optional<Fingerprint> fingerprint(const QString& path) {
        return ::fingerprint(path);
    }
    static Result<QString> digest(const QString& path) { return ::digest(path); }
    // Usable as one path component: not empty, not "." or "..", no "/" and no NUL.
    static bool safeName(const QString& name);

    const QString& sourceFolder() const { return m_sourceFolder; }
    const QString& destinationFolder() const { return m_destinationFolder; }

    // The record files, records of every folder. The destination must be a plain folder (not a
    // link); a missing one reads as empty, or is created (without parents) when asked.
    Status validateFolder(bool create);
    Result<QList<SelectionRecord>> allRecords();
    Status write(const QList<SelectionRecord>& records, bool keepOnFailure);
    Result<QList<ClipRecord>> allClips();
    Status writeClips(const QList<ClipRecord>& clips);

    // This store's records whose copy or clip file exists.
    Result<QList<SelectionRecord>> records();
    Result<QList<ClipRecord>> clips();

    Result<SelectionResult> select(const QString& file);
    Status undo(const SelectionRecord& record);
    // The last own record of that source name whose copy exists.
    Result<std::optional<SelectionRecord>> record(const QString& sourceName);
    Result<BulkUndoResult> undoAll();
    Status renameSource(const QString& from, const QString& to);
    Result<Adopted> adopt(const QSet<QString>& names, const QString& otherFolder);
    Status forget(const QStringList& likes, const QStringList& clips);

    // Between these two, likes writes of this instance stay in memory and go to disk once.
    void deferSaves();
    Status flush();

    // The first free name for a clip of the video with the label, in the destination (created
    // when missing). Nothing is written there.
    Result<QString> clipDestination(const QString& video, const QString& label);
    Status recordClip(ClipRecord clip);
    Status deleteClip(const ClipRecord& clip);
    Status trashClip(const QString& name, const QString& digest);

private:
    struct Manifest {
        QList<SelectionRecord> records;
        std::optional<Fingerprint> fingerprint; // of the likes file when records matched it
    };

    // What the readers accept: safe names, a 64-character digest, a clip that ends after it starts.
    static bool readable(const SelectionRecord& record);
    static bool readable(const ClipRecord& clip);
    static Error invalidClips();

    QString inDestination(const QString& name) const;
    QString likesPath() const { return inDestination(likesFileName); }
    QString clipsPath() const { return inDestination(clipsFileName); }
    bool belongs(const std::optional<QString>& recordFolder) const;
    // This store's records (mine) or the other folders' records, in file order.
    template <class Record> QList<Record> filtered(const QList<Record>& records, bool mine) const {
        QList<Record> kept;
        for (const Record& record : records) {
            if (belongs(record.sourceFolder) == mine)
                kept.append(record);
        }
        return kept;
    }
    bool hasFolderPath(const std::optional<QString>& recordFolder, const QString& folder) const;

    Result<QList<SelectionRecord>> readLikesFile(const std::optional<Fingerprint>& current) const;
    Result<QList<SelectionRecord>> mergedWithDisk(const QList<SelectionRecord>& records,
                                                  const std::optional<Fingerprint>& known) const;

    Result<QList<SelectionRecord>> ownRecords();
    Status save(const QList<SelectionRecord>& own);
    Status saveClips(const QList<ClipRecord>& own);
    Status trashOwnedCopy(const SelectionRecord& record);
    Result<bool> handOver(const SelectionRecord& record);

    struct Placed {
        QString name;
        bool owned = false;
    };
    std::optional<SelectionRecord> reusable(const QList<SelectionRecord>& own, const QString& name,
                                            const QString& sourceDigest);
    Result<Placed> placeCopy(const QString& source, const QString& sourceDigest,
                             const std::optional<Fingerprint>& before);
    Status copyVerified(const QString& source, const QString& target, const QString& sourceDigest,
                        const std::optional<Fingerprint>& before);
    Error aboutDestination(const Error& error, const QString& temporary) const;

    Result<QList<SelectionRecord>> adoptLikes(const QSet<QString>& names, const QString& other);
    Result<QList<ClipRecord>> adoptClips(const QSet<QString>& names, const QString& other);
    Status forgetLikes(const QStringList& likes);
    Status forgetClips(const QStringList& clips);

    QString m_sourceFolder;
    QString m_destinationFolder;
    QString m_destinationParent;
    TrashOperation m_trash;
    std::optional<Manifest> m_manifest;
    bool m_deferringSaves = false;
    bool m_unsaved = false;
};
