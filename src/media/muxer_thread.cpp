#include "media/muxer_thread.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// More than this many bytes waiting hold the giver back, so that a slow disk doesn't fill the
// memory: enough for a few of the largest pictures.
constexpr int64_t waitingBound = 64 << 20;

} // namespace

MuxerThread::MuxerThread(AVFormatContext* output) : m_output(output), m_thread([this] { run(); }) {}

MuxerThread::~MuxerThread() {
    {
        // What was never written needn't be: a write that stops early fails.
        const std::lock_guard lock(m_mutex);
        for (AVPacket* packet : m_waiting)
            av_packet_free(&packet);
        m_waiting.clear();
    }
    finish();
}

int MuxerThread::write(AVPacket* packet) {
    // The giver may reuse a buffer it lent: the packet keeps one of its own.
    AVPacket* taken = av_packet_alloc();
    if (!taken || av_packet_make_refcounted(packet) < 0) {
        av_packet_free(&taken);
        return AVERROR(ENOMEM);
    }
    av_packet_move_ref(taken, packet);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_waitingBytes < waitingBound || m_failure < 0; });
    if (m_failure < 0) {
        av_packet_free(&taken);
        return m_failure;
    }
    m_waitingBytes += taken->size;
    m_waiting.push_back(taken);
    m_changed.notify_all();
    return 0;
}

int MuxerThread::finish() {
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    return m_failure;
}

void MuxerThread::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_finishing; });
        if (m_waiting.empty())
            return;
        AVPacket* packet = m_waiting.front();
        m_waiting.pop_front();
        const int size = packet->size;
        lock.unlock();
        // After a failure the rest is only let go.
        const int written = m_failure < 0 ? 0 : av_interleaved_write_frame(m_output, packet);
        av_packet_free(&packet);
        lock.lock();
        m_waitingBytes -= size;
        if (written < 0 && m_failure == 0)
            m_failure = written;
        m_changed.notify_all();
    }
}
