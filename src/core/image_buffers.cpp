#include "core/image_buffers.h"

#include "platform/allocator.h"

#include <QMutex>

#include <cstdlib>
#include <optional>
#include <vector>

namespace ImageBuffers {

namespace {

struct Buffer {
    uchar* data;
    qsizetype capacity;
};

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
        m_free.push_back(buffer);
        m_freeBytes += buffer.capacity;
    }

private:
    static void release(Buffer buffer) {
        std::free(buffer.data);
        trimHeapsSoon();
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
        auto* data = static_cast<uchar*>(std::malloc(static_cast<size_t>(bytes)));
        if (!data)
            return {};
        buffer = Buffer{data, bytes};
    }
    return QImage(buffer->data, size.width(), size.height(), bytesPerLine, format, giveBack,
                  new Buffer(*buffer));
}

} // namespace ImageBuffers
