#include "core/image_buffers.h"

#include "platform/allocator.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QMutex>

#include <optional>
#include <sys/mman.h>
#include <vector>

namespace ImageBuffers {

namespace {

struct Buffer {
    uchar* data;
    qsizetype capacity;
    // When it was given back, while it is kept.
    Clock::TimePoint given{};
};

void releaseIdleSoon();

class Pool {
public:
    // The smallest kept buffer that fits without wasting more than its own need.
    std::optional<Buffer> take(qsizetype bytes) {
        QMutexLocker locker(&m_lock);
        auto best = m_free.end();
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->capacity >= bytes && it->capacity <= 2 * bytes &&
                (best == m_free.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best == m_free.end())
            return std::nullopt;
        const Buffer found = *best;
        m_free.erase(best);
        m_freeBytes -= found.capacity;
        return found;
    }

    // Kept while there is room; otherwise the oldest kept buffers make way for it.
    void give(Buffer buffer) {
        QMutexLocker locker(&m_lock);
        if (buffer.capacity > keptBytes) {
            release(buffer);
            return;
        }
        while (m_freeBytes + buffer.capacity > keptBytes) {
            m_freeBytes -= m_free.front().capacity;
            release(m_free.front());
            m_free.erase(m_free.begin());
        }
        buffer.given = Clock::current().now();
        m_free.push_back(buffer);
        m_freeBytes += buffer.capacity;
        releaseIdleSoon();
    }

    // Those kept for keptIdle go; a later look is asked for those kept a shorter while.
    void releaseIdle() {
        QMutexLocker locker(&m_lock);
        const Clock::TimePoint now = Clock::current().now();
        std::erase_if(m_free, [&](const Buffer& buffer) {
            if (now - buffer.given < keptIdle)
                return false;
            m_freeBytes -= buffer.capacity;
            release(buffer);
            return true;
        });
        if (!m_free.empty())
            releaseIdleSoon();
    }

    qsizetype freeBytes() {
        QMutexLocker locker(&m_lock);
        return m_freeBytes;
    }

private:
    static void release(Buffer buffer) {
        munmap(buffer.data, static_cast<size_t>(buffer.capacity));
    }

    QMutex m_lock;
    std::vector<Buffer> m_free;
    qsizetype m_freeBytes = 0;
};

Pool& pool() {
    // Never released: images may still hand buffers back while the process ends.
    static auto* shared = new Pool;
    return *shared;
}

// Runs releaseIdle a while after it was first asked for; none before the application object
// exists.
void releaseIdleSoon() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Never deleted, like the pool. Its timers run on the application's thread.
    static HeapTrimmer* const releaser = [app] {
        auto* made = new HeapTrimmer([] { pool().releaseIdle(); }, keptIdle, {});
        made->moveToThread(app->thread());
        return made;
    }();
    releaser->request();
}

void giveBack(void* info) {
    const auto* buffer = static_cast<Buffer*>(info);
    pool().give(*buffer);
    delete buffer;
}

} // namespace

QImage image(QSize size, QImage::Format format) {
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (size.isEmpty() || bytes < keptFrom)
        return QImage(size, format);
    std::optional<Buffer> buffer = pool().take(bytes);
    if (!buffer) {
        // Mapped directly rather than through malloc: a buffer given back is then gone at once,
        // and glibc, which raises its own mapping threshold whenever a large mapped block is
        // freed, does not move the next ones into its heaps, where only a trim returns them and
        // the next decode faults them in again.
        void* data = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return {};
        buffer = Buffer{static_cast<uchar*>(data), bytes};
    }
    return QImage(buffer->data, size.width(), size.height(), bytesPerLine, format, giveBack,
                  new Buffer(*buffer));
}

qsizetype keptNow() {
    return pool().freeBytes();
}

} // namespace ImageBuffers
