/*
 * Makes turned copies of video stretches in a cache folder, one after another on a single worker.
 * want() replaces the set of wanted copies and starts work() when it isn't running; work() takes
 * requests until none is left and reports once the latest set is through. The mutex guards the
 * queue, the sets and the callback, and is released while a copy is made.
 */
#include "video/rotation_proxies.h"

#include "media/encoder.h"
#include "platform/cache_folder.h"
#include "platform/temporaries.h"
#include "video/export_jobs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// Shared by the encoding and the sweep of leftovers, which finds files by it.
const QString temporaryPrefix = QStringLiteral(".morvane-turned-");

} // namespace

// One copy at a time: libx264 already uses every processor for one.
RotationProxies::RotationProxies(QString folder) : m_folder(std::move(folder)) {
    m_pool.setMaxThreadCount(1);
}

RotationProxies::~RotationProxies() {
    {
        // Emptying the wanted set also cancels the copy being made. The lock must be released
        // before the wait, as the worker needs it to finish.
        const QMutexLocker lock(&m_mutex);
        m_queue.clear();
        m_wanted.clear();
        m_unfinished.clear();
        m_ready = nullptr;
    }
    m_pool.waitForDone();
}

// The name is drawn from all that decides the copy's content, so a file with a new size or
// modification time gets a new copy. Range ends closer than a microsecond may share one.
QString RotationProxies::target(const QString& file, const TimeRange& source, int rotation) const {
    const QFileInfo info(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray& part :
         {QFile::encodeName(file), QByteArray::number(info.size()),
          QByteArray::number(info.lastModified().toMSecsSinceEpoch()),
          QByteArray::number(source.start, 'f', 6), QByteArray::number(source.end, 'f', 6),
          QByteArray::number(rotation)}) {
        hash.addData(part);
        // Ends each part, so that "12" then "3" hashes differently from "1" then "23".
        hash.addData(QByteArrayView("", 1));
    }
    return m_folder + '/' + QString::fromLatin1(hash.result().toHex().left(32)) + ".mov";
}

void RotationProxies::want(const QList<Request>& requests, std::function<void()> ready) {
    const QMutexLocker lock(&m_mutex);
    m_wanted.clear();
    for (const Request& request : requests) {
        m_wanted.insert(request.target);
        const bool queued = std::ranges::any_of(
            m_queue, [&](const Request& earlier) { return earlier.target == request.target; });
        if (!queued && request.target != m_current)
            m_queue.append(request);
    }
    // Includes copies already on disk; they pass through the queue too and count as finished
    // there.
    m_unfinished = m_wanted;
    m_ready = requests.isEmpty() ? nullptr : std::move(ready);
    if (!m_working && !m_queue.isEmpty()) {
        m_working = true;
        m_pool.start([this] { work(); });
    }
}

void RotationProxies::work() {
    for (;;) {
        Request next;
        {
            const QMutexLocker lock(&m_mutex);
            m_queue.removeIf(
                [&](const Request& request) { return !m_wanted.contains(request.target); });
            if (m_queue.isEmpty()) {
                // Cleared under the same lock that found the queue empty, so want() either gets
                // its request seen here or starts a new run.
                m_working = false;
                return;
            }
            next = m_queue.takeFirst();
            m_current = next.target;
        }
        make(next);
        std::function<void()> ready;
        {
            const QMutexLocker lock(&m_mutex);
            m_current.clear();
            // Done whether or not the copy succeeded, so one failure doesn't hold back the
            // callback.
            m_unfinished.remove(next.target);
            if (m_unfinished.isEmpty())
                ready = std::exchange(m_ready, nullptr);
        }
        // Runs on the worker, outside the lock, so the callback may call want() itself.
        if (ready)
            ready();
    }
}

// A copy that can't be made is left out; its piece plays as it is.
void RotationProxies::make(const Request& request) {
    if (!CacheFolder::make(m_folder))
        return;
    // What a copy cut short by the end of an earlier run left behind.
    if (!std::exchange(m_swept, true))
        Temporaries::removeLeftovers(m_folder, {temporaryPrefix});
    if (QFileInfo(request.target).isFile())
        return;
    Result<encoder::Job> job = exportjobs::turned(request.file, request.source, request.rotation);
    if (!job)
        return;
    job->target = request.target;
    job->container = "mov";
    (void)encoder::encodeInPlace(*job, temporaryPrefix, [&] { return !isWanted(request.target); });
}

// Takes the lock itself, so it must not be called with it held.
bool RotationProxies::isWanted(const QString& target) {
    const QMutexLocker lock(&m_mutex);
    return m_wanted.contains(target);
}
