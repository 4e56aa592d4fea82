#pragma once

#include "media/av_handles.h"

#include <cstdint>
#include <vector>

struct AVFormatContext;
struct AVStream;
class SilentPackets;

// Whether a join in a copied sound stream is heard as its parts are: a decoder carries from
// packet to packet (an MP3 frame borrows bits from the frames before it; a frame overlaps the one
// before), so the first packets after a join decode from whatever the join put before them.
// Decoded one after another (the last packets before it, the silence put in it, the first ones
// after it), what follows must sound as it does after its own packets, and the silence be silent.
namespace soundjoin {

// How many packets on each side of a join are decoded.
constexpr int packetsBefore = 4;
constexpr int packetsAfter = 6;

struct Join {
    // The last packets written before the join, as written.
    std::vector<const AVPacket*> before;
    // The silence put in it, and how many packets of it.
    const SilentPackets* silence = nullptr;
    int64_t silent = 0;
    // The first packets after it, and those before them in their own file.
    std::vector<const AVPacket*> after;
    std::vector<const AVPacket*> ownBefore;
};

bool heardAsItsParts(const AVStream& stream, const Join& join);

// The packets, as a join takes them.
template <typename Packets> std::vector<const AVPacket*> pointers(const Packets& packets) {
    std::vector<const AVPacket*> found;
    for (const av::Packet& packet : packets)
        found.push_back(packet.get());
    return found;
}

// The packets of the stream around a time of it: up to packetsBefore before it, and up to
// packetsAfter from it on. Moves the file's read position.
struct Around {
    Around();
    Around(Around&&) noexcept;
    Around& operator=(Around&&) noexcept;
    ~Around();

    std::vector<av::Packet> before;
    std::vector<av::Packet> from;
};
Around around(AVFormatContext* format, int stream, int64_t pts);

} // namespace soundjoin
