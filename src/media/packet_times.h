#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <optional>
#include <utility>

// What a stream's packets say of time, read the one way every reader of them here reads it.
namespace av {

double seconds(int64_t ticks, AVRational base);
// The time in the base's ticks, to the nearest: a tick's time comes back as that tick, where the
// quotient cut short would often give the one before.
int64_t ticks(double seconds, AVRational base);

// Where a packet shows, in seconds of its stream.
struct Shown {
    double start = 0;
    double end = 0;

    double middle() const { return (start + end) / 2; }
    double length() const { return end - start; }
};

// Where the packet shows: from its time for its stored length, or for `unstored` seconds where it
// stores none, a sound packet as readers trim it (see trimmedSeconds).
Shown shown(const AVPacket& packet, const AVStream& stream, double unstored = 0);

// The samples a reader trims from a sound packet's start and end, as the container asks (a
// codec's priming, a cut's edges), in seconds; none for a packet that asks none.
std::pair<double, double> trimmedSeconds(const AVPacket& packet, const AVStream& stream);

// How long one frame of the stream lasts by its rate, or one packet of its sound; none where the
// stream doesn't say.
std::optional<double> frameLength(AVFormatContext* format, AVStream* stream);

// How many samples a sound packet of that many bytes holds, whatever its stored length says: as
// its codec tells from the size or its frame (AAC's from its configuration). None where the codec
// doesn't tell, as Opus's, FLAC's, E-AC-3's and Vorbis's packets may each hold another number of
// samples.
std::optional<int> soundSamples(const AVStream& stream, int bytes);
// How many samples the sound packet holds: as above, else as its own header says (Opus's, FLAC's
// and E-AC-3's; see packet_samples.h). None where neither tells, as for Vorbis.
std::optional<int> soundSamples(const AVStream& stream, const AVPacket& packet);

} // namespace av
