/*
 * Works out by plain arithmetic, with no state kept, which times of a video to sample and which
 * sample stands for a given time. The storyboard's times and tolerance both build on
 * storyboardCount(), so they agree on the slice length.
 */
#include "core/frame_times.h"

#include <algorithm>
#include <cmath>

namespace FrameTimes {

QList<double> strip(double seconds) {
    QList<double> times;
    for (int i = 0; i < stripCount; ++i)
        times.append((i + 0.5) * seconds * (1.0 / stripCount));
    return times;
}

std::optional<qsizetype> stripFrame(const QList<double>& times, qsizetype pictures,
                                    double sourceTime) {
    if (times.isEmpty() || pictures <= 0)
        return std::nullopt;
    qsizetype chosen = 0;
    for (qsizetype i = 1; i < times.size(); ++i) {
        if (std::abs(times[i] - sourceTime) < std::abs(times[chosen] - sourceTime))
            chosen = i;
    }
    return std::min(chosen, pictures - 1);
}

int storyboardCount(double seconds) {
    // 2 seconds give 6, raised to 12; 10 seconds give 30; 60 seconds give 180, cut to 120.
    // Clamping before the conversion keeps a huge length from overflowing the int.
    return int(std::clamp(std::trunc(3 * seconds), double(fewestStoryboardFrames),
                          double(mostStoryboardFrames)));
}

QList<int> coarseToFine(int count) {
    QList<int> order;
    QList<bool> taken(std::max(count, 0), false);
    const auto take = [&](int index) {
        if (!taken[index]) {
            taken[index] = true;
            order.append(index);
        }
    };
    // For 12 frames the strides 12, 6, 3 and 1 add 6, then 3 and 9, then 1, 4, 7 and 10, then 0,
    // 2, 5, 8 and 11.
    for (int stride = count; stride > 0; stride /= 2) {
        for (int index = stride / 2; index < count; index += stride)
            take(index);
        if (stride < 2)
            break;
    }
    for (int index = 0; index < count; ++index)
        take(index);
    return order;
}

QList<double> storyboard(double seconds) {
    const int count = storyboardCount(seconds);
    const double step = seconds / count;
    QList<double> times;
    for (int index : coarseToFine(count))
        times.append((index + 0.5) * step);
    return times;
}

double storyboardTolerance(double seconds) {
    return 0.5 * (seconds / storyboardCount(seconds));
}

int previewBucket(double sourceTime, double sourceDuration) {
    if (sourceDuration <= 0)
        return 0;
    // Second 5 of 20 falls in bucket 100, and only the very end reaches 400.
    return int(std::clamp(sourceTime / sourceDuration, 0.0, 1.0) * previewBuckets);
}

double bucketTime(int bucket, double sourceDuration) {
    return double(bucket) / previewBuckets * sourceDuration;
}

double previewTolerance(double sourceDuration) {
    // Half a bucket's width, but at least 0.04 seconds, which applies to videos shorter than 32
    // seconds.
    return std::max(sourceDuration / 800, 0.04);
}

} // namespace FrameTimes
