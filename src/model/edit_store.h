#pragma once

#include "model/edit_state.h"
#include "model/stored_edit.h"
#include "platform/coalescer.h"
#include "platform/work_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

class Settings;

// The "edits" value of the user defaults: each video's current edit, so that quitting loses no
// work. A JSON object keyed by the video's absolute path; each entry holds the edit with the
// size and modification time of the file it was made on, and when it was last used; its pieces
// and clips of other files keep those files' stamps too.
//
// An edit comes back only onto the file it was made on: an entry whose file has changed is
// dropped when the video opens. One whose file is missing is kept until it is back; one not used
// for 90 days is swept when the store is read. An entry that can't be read is kept as it was and
// ignored; a stored value that is not a JSON object is set aside under unreadableKey, as stored,
// before the first save replaces it.
//
// Saves are coalesced into one per turn of the event loop and written, like the reading of a
// file's stamp, on the store's own thread. Main thread only.
class EditStore {
public:
    static inline const QString key = QStringLiteral("edits");
    static inline const QString unreadableKey = QStringLiteral("edits.unreadable");
    static constexpr qint64 keptDays = 90;

    // Reads the stored edits at once.
    explicit EditStore(Settings& settings);
    // A save still waiting is written before the store goes.
    ~EditStore();

    // The video file's stamp, read on the store's thread: co_await it from a task.
    auto readStamp(const QString& video) {
        return m_queue.run([video] { return FileStamp::of(video); });
    }
    // The stamp of a video opened in this run; none before it was read.
    std::optional<FileStamp> stamp(const QString& video) const;

    // The video has opened and its file has this stamp: the stored edit made on that file, else
    // none. A stored edit of another file is dropped.
    std::optional<EditState> opened(const QString& video, const FileStamp& stamp);
    // The video's edit is now this; the video's own length when it is known (else 0). An edit
    // back to the whole file is removed.
    void put(const QString& video, const EditState& edit, double duration);
    void remove(const QString& video);
    // A file got a new location: its edit and the pieces of other edits from it follow.
    void moved(const QString& from, const QString& to);

private:
    void read();
    void save();
    QCoro::Task<> write(QJsonObject value, std::optional<QVariant> aside);

    Settings& m_settings;
    WorkQueue m_queue{QStringLiteral("app.morvane.edits")};
    Coalescer m_saving{[this] { save(); }};
    QHash<QString, StoredEdit> m_edits;
    // Stamps and lengths of the videos opened in this run, for their edits to come.
    QHash<QString, FileStamp> m_stamps;
    QHash<QString, double> m_durations;
    // Entries that could not be read, written back as they were.
    QJsonObject m_unreadableEntries;
    // The stored value that was not an object, until it is set aside.
    std::optional<QVariant> m_unreadable;
};
