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

// The samples a reader trims from a sound packet's start and end, as the container asks (a
// codec's priming, a cut's edges), in seconds; none for a packet that asks none.
std::pair<double, double> trimmedSeconds(const AVPacket& packet, const AVStream& stream);

// How long one frame of the stream lasts by its rate, or one packet of its sound; none where the
// stream doesn't say.
std::optional<double> frameLength(AVFormatContext* format, AVStream* stream);

} // namespace av
