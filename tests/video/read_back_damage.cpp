/*
 * Rewrites a file between an open request and its grant. The constructor marks the folder and
 * starts a thread, which takes permission events, lets opened() do the damage and then answers. A
 * pipe carries the destructor's request to stop.
 */
#include "read_back_damage.h"

#include "core/selection_store.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

ReadBackDamage::ReadBackDamage(const QString& folder, std::function<QByteArray(QByteArray)> damage)
    : m_damage(std::move(damage)) {
    // Permission events need a content class group, and O_RDWR makes the descriptors that come
    // with events writable for opened().
    m_events = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDWR);
    // On failure no thread starts, so watching() stays false; the destructor still closes whatever
    // was opened.
    if (m_events < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0 ||
        fanotify_mark(m_events, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                      QFile::encodeName(folder).constData()) != 0)
        return;
    m_thread = std::thread([this] { run(); });
}

ReadBackDamage::~ReadBackDamage() {
    // The byte wakes the poll, which has no timeout. Joining comes before closing, so the thread
    // never uses a closed descriptor.
    if (m_thread.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_stop[1], &stop, 1);
        m_thread.join();
    }
    for (int fd : {m_events, m_stop[0], m_stop[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void ReadBackDamage::run() {
    alignas(fanotify_event_metadata) char buffer[4096];
    for (;;) {
        pollfd watched[] = {{m_events, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 || (watched[1].revents & POLLIN))
            return;
        const ssize_t length = ::read(m_events, buffer, sizeof buffer);
        if (length <= 0)
            continue;
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        for (ssize_t left = length; FAN_EVENT_OK(event, left);
             event = FAN_EVENT_NEXT(event, left)) {
            // A queue overflow event carries no descriptor and needs no answer.
            if (event->fd < 0)
                continue;
            opened(event->fd);
            // Every opener waits for this answer.
            const fanotify_response allowed{event->fd, FAN_ALLOW};
            [[maybe_unused]] const ssize_t answered = ::write(m_events, &allowed, sizeof allowed);
            ::close(event->fd);
        }
    }
}

// The writer opens the temporary while it is empty; the first open of it once it holds something
// is the read-back's.
void ReadBackDamage::opened(int fd) {
    struct stat file;
    // Returning before the name is recorded lets a later open of the same file still count as its
    // first.
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_size == 0)
        return;
    // The event gives only a descriptor, so the name is read from its link in /proc.
    const QString name =
        QFileInfo(QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(fd))).fileName();
    if (!name.startsWith(SelectionStore::exportPrefix) || !m_seen.insert(name).second)
        return;
    QByteArray bytes(qsizetype(file.st_size), Qt::Uninitialized);
    if (::pread(fd, bytes.data(), size_t(bytes.size()), 0) != file.st_size)
        return;
    const QByteArray damaged = m_damage(bytes);
    // Writing in place doesn't shorten the file: 60 damaged bytes over 100 would leave the last 40
    // as they were.
    if (damaged.isEmpty() ||
        ::pwrite(fd, damaged.constData(), size_t(damaged.size()), 0) != ssize_t(damaged.size()))
        return;
    ++m_damaged;
}
