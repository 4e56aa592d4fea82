#pragma once

#include <QString>

#include <vector>

// Where a video's keyframes lie, read from its container's index (no frame is decoded), on the
// timeline that starts at 0 with the file. Empty when the file has no index or can't be read.
// Reads the file: never on the main thread.
std::vector<double> keyframeTimes(const QString& path);

// Where a seek to seconds that may land anywhere within tolerance on either side goes: the
// keyframe nearest to seconds when one lies within the tolerance (nudged 1 ms into its frame, so
// that rounding never sends the demuxer back to the keyframe before it), else seconds itself.
double tolerantTarget(const std::vector<double>& keyframes, double seconds, double tolerance);
