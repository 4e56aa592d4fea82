#pragma once

#include "media/av_handles.h"

#include <cstdint>
#include <optional>

struct AVStream;

// Silence coded as a sound stream's own packets, for where the stream's sound stops short of
// what follows it: a player plays a stream's samples one after another, whatever its timestamps
// say, so a stretch without samples brings all that follows early, where as much silence keeps it
// in step. Each packet decodes, with the stream's own parameters, to a packet's length of silence.
class SilentPackets {
public:
    // None where no encoder here makes the stream's codec in a form that its decoder, set up as
    // the stream says, reads as silence.
    static std::optional<SilentPackets> of(const AVStream& stream);

    SilentPackets(SilentPackets&&) noexcept;
    SilentPackets& operator=(SilentPackets&&) noexcept;
    ~SilentPackets();

    // How long that many packets last, in ticks of the stream's time base.
    int64_t ticks(int64_t count) const;
    // How many packets it takes to last at least that many ticks.
    int64_t covering(int64_t ticks) const;
    // How many packets last nearest to that many ticks.
    int64_t nearest(int64_t ticks) const;
    // One packet, without times.
    av::Packet packet() const;

private:
    SilentPackets(av::Packet packet, int samples, int sampleRate, AVRational timeBase);

    av::Packet m_packet;
    int m_samples = 0;
    int m_sampleRate = 0;
    AVRational m_timeBase{};
};
