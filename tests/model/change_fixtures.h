#pragma once

#include "core/selection_store.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "platform/paths.h"
#include "support/fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

// Changes for the change engine's tests, and ways to watch it work.
namespace changefixtures {

inline Change change(Change::Kind kind, const QString& folder, const QString& source,
                     std::optional<QString> destination = std::nullopt) {
    Change made;
    made.kind = std::move(kind);
    made.folder = folder;
    made.source = source;
    made.destination = std::move(destination);
    return made;
}

inline Change batch(std::vector<Change> parts, const QString& label, const QString& folder,
                    std::optional<QString> destination = std::nullopt) {
    const QString source = parts.empty() ? folder : parts.front().source;
    return change(Change::Batch{std::move(parts), label}, folder, source, std::move(destination));
}

inline Change rename(const QString& from, const QString& to) {
    return change(Change::Rename{to}, paths::parent(from), from);
}

// A folder of small files named like photos, each holding its name, opened in the model with its
// first item current; its default destination "Liked" exists.
struct OpenedFolder {
    QTemporaryDir root;
    QString folder = root.filePath("photos");
    QString liked = folder + "/Liked";

    explicit OpenedFolder(GalleryModel& model, const QStringList& names) {
        QStringList items;
        for (const QString& name : names) {
            fixtures::writeFile(item(name), name.toUtf8());
            items.append(item(name));
        }
        fixtures::makeFolder(liked);
        model.browsing().setFolder(folder);
        model.browsing().setImages(items);
        model.browsing().setCurrentURL(items.value(0));
    }
    QString item(const QString& name) const { return folder + "/" + name; }
    QStringList items(const QStringList& names) const {
        QStringList found;
        for (const QString& name : names)
            found.append(item(name));
        return found;
    }
};

inline QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// Source names of the folder's likes recorded in the destination, sorted.
inline QStringList likedOnDisk(const QString& folder, const QString& destination) {
    SelectionStore store(folder, destination);
    QStringList names;
    const Result<QList<SelectionRecord>> records = store.records();
    for (const SelectionRecord& record : records.ok() ? *records : QList<SelectionRecord>())
        names.append(record.sourceName);
    return sorted(names);
}

// The folders a signal of the tree's was sent with, in the order sent.
inline QStringList spied(const QSignalSpy& spy) {
    QStringList folders;
    for (const QList<QVariant>& call : spy)
        folders.append(call.first().toString());
    return folders;
}

// Waits until every step appended to the change queue has run.
[[nodiscard]] inline bool drained(GalleryModel& model) {
    return QTest::qWaitFor([&model] { return model.changes().engine().pendingSteps() == 0; },
                           10000);
}

inline QList<QUuid> ids(const QList<Change>& stack) {
    QList<QUuid> found;
    for (const Change& entry : stack)
        found.append(entry.id);
    return found;
}

// Counts the files moved into place in a folder under one name: each atomic replacement of a
// record file is one.
class ReplacementCounter {
public:
    ReplacementCounter(const QString& folder, const QString& name)
        : m_name(QFile::encodeName(name)) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~ReplacementCounter() { ::close(m_fd); }
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;

    int count() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return m_count;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == QByteArray(event->name))
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

} // namespace changefixtures
