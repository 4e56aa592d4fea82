#include "media/decoded_as_written.h"

#include "media/stream_decoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace {

// More than this many bytes waiting hold the writer back, so that a decoder that falls behind
// doesn't fill the memory.
constexpr int64_t waitingBound = 64 << 20;
// Frames others aren't decoded from are skipped, and no more threads than keep up with an encode
// are taken from it.
constexpr int decodeThreads = 4;

av::Codec openedFor(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    av::Codec decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0)
        return nullptr;
    decoder->pkt_timebase = stream.time_base;
    decoder->thread_count = std::clamp(int(std::thread::hardware_concurrency()), 1, decodeThreads);
    decoder->skip_loop_filter = AVDISCARD_ALL;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

} // namespace

DecodedAsWritten::DecodedAsWritten(const AVStream& stream)
    : m_decoder(openedFor(stream)), m_frame(av_frame_alloc()), m_thread([this] { run(); }) {}

DecodedAsWritten::~DecodedAsWritten() {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.clear();
        m_stopping = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void DecodedAsWritten::add(const AVPacket& packet) {
    av::Packet taken(av_packet_clone(&packet));
    std::unique_lock lock(m_mutex);
    if (!taken) {
        m_stopping = true;
        m_changed.notify_all();
        return;
    }
    m_changed.wait(lock, [&] { return m_waitingBytes < waitingBound || m_stopping; });
    if (m_stopping)
        return;
    m_waitingBytes += taken->size;
    m_waiting.push_back(std::move(taken));
    m_changed.notify_all();
}

bool DecodedAsWritten::lastFrameDecodes() {
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    return m_decoded;
}

void DecodedAsWritten::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_finishing || m_stopping; });
        if (m_stopping)
            return;
        if (m_waiting.empty()) {
            lock.unlock();
            m_decoded = sendLast();
            return;
        }
        decodeAll(lock);
    }
}

// Decodes what waits, each but the last in only as far as others are decoded from it.
void DecodedAsWritten::decodeAll(std::unique_lock<std::mutex>& lock) {
    while (!m_waiting.empty() && !m_stopping) {
        av::Packet next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= next->size;
        m_changed.notify_all();
        lock.unlock();
        if (m_held && m_decoder) {
            m_decoder->skip_frame = AVDISCARD_NONREF;
            avcodec_send_packet(m_decoder.get(), m_held.get());
            av::drain(*m_decoder, *m_frame);
        }
        m_held = std::move(next);
        lock.lock();
    }
}

// The last packet gives a frame, as soon as it is in or once the decoder is drained, and the
// decoder then ends without a failure.
bool DecodedAsWritten::sendLast() {
    if (!m_decoder || !m_frame || !m_held)
        return false;
    m_decoder->skip_frame = AVDISCARD_DEFAULT;
    if (avcodec_send_packet(m_decoder.get(), m_held.get()) < 0)
        return false;
    const av::Drained ready = av::drain(*m_decoder, *m_frame);
    if (ready.answer != AVERROR(EAGAIN))
        return false;
    const av::Drained held = av::finish(*m_decoder, *m_frame);
    return (ready.framed || held.framed) && held.answer == AVERROR_EOF;
}
