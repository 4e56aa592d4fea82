#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct AVFormatContext;

// What a player needs to know of a video before it plays it, read from its container's header and
// its first packets, and where frames are reordered each keyframe's packet (no frame is decoded):
// where its keyframes lie, on the timeline that starts at 0 with the file (none when the file has
// no index), and the clockwise degrees that put its picture upright. Empty when the file can't be
// read. Reads the file: never on the main thread.
struct VideoHeader {
    std::vector<double> keyframes;
    int rotation = 0;
};
VideoHeader readVideoHeader(const QString& path);

// The presentation times of the keyframes that the stream shows, ascending, on its time base: those
// an edit list hides are left out. Reads packets from where the demuxer stands, and may seek: seek
// before reading on.
std::vector<int64_t> shownKeyframes(AVFormatContext* format, int stream);

// Seeks the stream to the last keyframe shown at or before seconds (the stream's own time), or to
// its first: a seek by time lands on the keyframe decoded by then, which, where frames are sparse
// and reordered, may be shown after frames that are shown from there on.
void seekToKeyframeShownBy(AVFormatContext* format, int stream, double seconds);

// The keyframes alone.
std::vector<double> keyframeTimes(const QString& path);

// Where a seek to seconds that may land anywhere within tolerance on either side goes: the
// keyframe nearest to seconds when one lies within the tolerance (nudged 1 ms into its frame, so
// that rounding never sends the demuxer back to the keyframe before it), else seconds itself.
double tolerantTarget(const std::vector<double>& keyframes, double seconds, double tolerance);
