#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

struct AVFormatContext;
struct AVPacket;

// Hands packets to a container's muxer on a thread of its own, so that whoever reads and prepares
// them goes on while the muxer and the system write what came before. The muxer sees the packets
// in the order given, as av_interleaved_write_frame would have, so the file comes out the same.
// Between the header and the trailer, only this thread touches the muxer.
class MuxerThread {
public:
    explicit MuxerThread(AVFormatContext* output);
    // Lets go of what is still waiting, unwritten, once the write under way ends.
    ~MuxerThread();
    MuxerThread(const MuxerThread&) = delete;
    MuxerThread& operator=(const MuxerThread&) = delete;

    // Takes the packet's reference, leaving it blank, as av_interleaved_write_frame does; waits
    // while many bytes are still to be written. Answers the first failure of a write so far (an
    // FFmpeg error code), or 0.
    int write(AVPacket* packet);
    // Once every packet given is written: the first failure, or 0. The trailer may follow.
    int finish();

private:
    void run();

    AVFormatContext* const m_output;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<AVPacket*> m_waiting;
    int64_t m_waitingBytes = 0;
    bool m_finishing = false;
    int m_failure = 0;
    std::thread m_thread;
};
