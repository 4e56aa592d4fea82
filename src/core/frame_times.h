#pragma once

#include <QList>

#include <optional>

// When the small pictures of a video are taken: the strip along the timeline, the storyboard that
// fills in from coarse to fine, and the buckets of the sharp previews under the pointer.
namespace FrameTimes {

inline constexpr int stripCount = 32;
inline constexpr int fewestStoryboardFrames = 12;
inline constexpr int mostStoryboardFrames = 120;
// Sharp previews are kept per 1/400 of the video: 401 buckets from its start to its end.
inline constexpr int previewBuckets = 400;

// The middles of stripCount equal slices of a video of this length.
QList<double> strip(double seconds);

// Which strip picture shows a time of the file: the one whose time is nearest, the first of
// equally near ones (the times need not be in order), but never past the last of the pictures.
// None without times or pictures.
std::optional<qsizetype> stripFrame(const QList<double>& times, qsizetype pictures,
                                    double sourceTime);

// About three frames a second, within the fewest and the most.
int storyboardCount(double seconds);
// The frame indices below count, each once, in passes of halving strides, so that every pass
// covers the whole video more densely than the last.
QList<int> coarseToFine(int count);
// The storyboard's times in the order to take them: the middle of each frame's slice, coarse
// to fine.
QList<double> storyboard(double seconds);
// How far a storyboard frame may lie from its time: half a slice.
double storyboardTolerance(double seconds);

// The bucket of a time of the video: its share of the length, 0 to previewBuckets; 0 for a video
// of no length.
int previewBucket(double sourceTime, double sourceDuration);
// The time a bucket's preview shows.
double bucketTime(int bucket, double sourceDuration);
// How far a sharp preview may lie from its bucket's time: longer for longer videos.
double previewTolerance(double sourceDuration);

} // namespace FrameTimes
