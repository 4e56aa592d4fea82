#pragma once

#include "core/time_range.h"

#include <optional>

struct AVFormatContext;
struct AVStream;

// How far a sound stream's timestamps part from its samples as a player plays them, one after
// another from the first: a gap between two packets, or a packet that lasts longer than its
// samples, brings all that follows early by as much, and an overlap late. Reads the file: on a
// worker only.
namespace sounddrift {

// How far apart, in seconds, the most and the least the stream's packets within the range of its
// times (all of them without one) are off where their samples put them; none where the codec
// doesn't tell its packets' samples. From the index where it lists every packet, as MPEG-4's
// does, and its sizes tell the samples; else read from the file, whose read position moves,
// each packet's samples told by its size or its own header, never by its stored length, which
// in MPEG-4 lasts up to the next packet's time and so hides a gap.
std::optional<double> within(AVFormatContext* format, AVStream* stream,
                             const std::optional<TimeRange>& range = std::nullopt);

} // namespace sounddrift
