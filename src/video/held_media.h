#pragma once

#include "core/time_range.h"

#include <QList>

#include <optional>

class MediaFile;

// What a video file holds of stretches of its timeline, stream by stream, read from its packets
// around each stretch's ends: where a picture or a sound that ends early stops, frames of
// varying length, and the priming a reader trims from the sound. Everything the exporter expects
// a written file to hold comes from here. Reads the file: on a worker only.
namespace heldmedia {

// One stream's hold of a stretch, in the file's seconds: from the first frame whose middle lies
// in it to the end of the last such frame (for sound, the samples within it), with how long the
// frame at each end lasts. A stretch wholly past the end of the picture shows its last frame
// throughout, as a player does: it holds the whole stretch, and heldFrom is where that frame
// starts.
struct Span {
    double start = 0;
    double end = 0;
    double firstFrame = 0;
    double lastFrame = 0;
    std::optional<double> heldFrom;
};

struct Held {
    std::optional<Span> picture;
    std::optional<Span> sound;
};

// The stretch of the file's picture and sound; none for a stream the file lacks or that holds
// nothing of it. The file's read position moves.
Held of(const MediaFile& file, const TimeRange& range);

// The stretch's picture as the encoder writes it: on to the stretch's end, its last frame held
// where the picture stops before, as a player shows it while the sound goes on; black for the
// whole stretch, in frames of that length, where the picture shows nothing of it (it starts
// later).
Span encoded(std::optional<Span> picture, const TimeRange& range, double frame);

// Where the frame of the file's picture shown at the time starts: the last to start at or before
// it. None where the picture starts later. The file's read position moves.
std::optional<double> frameShownAt(const MediaFile& file, double time);

// Where the file's stream stops showing, in seconds, read from its last packets: a header may say
// less, counting its frames by their decoding times. None when it holds no packet there.
std::optional<double> endOf(const MediaFile& file, int stream);

// How far into a written file one of its streams must go, by how much it may be off, and how
// much further it may go on than that.
struct Reach {
    double seconds = 0;
    double allowance = 0;
    double beyond = 0;

    bool operator==(const Reach&) const = default;
};

// Where a stream of the stretches written one after another ends: every stretch before the last
// that holds some of it fills its length, and that last one ends where the file's stream does
// within it. None when the stream holds nothing of any stretch.
std::optional<Reach> reach(const QList<TimeRange>& stretches,
                           const QList<std::optional<Span>>& held);

} // namespace heldmedia
