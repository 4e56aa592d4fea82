#pragma once

#include "media/av_handles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

struct AVStream;

// Decodes a picture's packets on a thread of its own while the writer hands them to its
// container, so that whether its last frame decodes is known once the write ends, without
// decoding the file's last group of frames again afterwards (a whole 4K edit where its frames
// form one group). Decodes as a read-back of the file's end does: of the packets before the last,
// only the frames others are decoded from, and edges left as they are. The answer holds for the
// file only where it reads back with these very packets.
class DecodedAsWritten {
public:
    // Packets of a stream with these parameters.
    explicit DecodedAsWritten(const AVStream& stream);
    // Lets go of what is still waiting, once the packet under way is decoded.
    ~DecodedAsWritten();
    DecodedAsWritten(const DecodedAsWritten&) = delete;
    DecodedAsWritten& operator=(const DecodedAsWritten&) = delete;

    // A packet as handed to the container; keeps a reference of its own. Waits while many bytes
    // are still to be decoded.
    void add(const AVPacket& packet);
    // Once every packet is in: whether the last gave a frame and the decoder then ended cleanly.
    bool lastFrameDecodes();

private:
    void run();
    void decodeAll(std::unique_lock<std::mutex>& lock);
    bool sendLast();

    av::Codec m_decoder;
    av::Frame m_frame;
    // Held back until the next comes, or the end: only the last is decoded whole.
    av::Packet m_held;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<av::Packet> m_waiting;
    int64_t m_waitingBytes = 0;
    bool m_finishing = false;
    bool m_stopping = false;
    bool m_decoded = false;
    std::thread m_thread;
};
