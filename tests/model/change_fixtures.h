#pragma once

#include "model/gallery_model.h"
#include "platform/paths.h"

#include <QFile>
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

// Waits until every step appended to the change queue has run.
[[nodiscard]] inline bool drained(GalleryModel& model) {
    return QTest::qWaitFor([&model] { return model.pendingSteps() == 0; }, 10000);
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
