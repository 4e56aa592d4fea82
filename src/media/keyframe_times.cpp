#include "media/keyframe_times.h"

#include "media/media_file.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Within one frame of the keyframe, never before it.
constexpr double nudge = 0.001;

std::vector<double> keyframesOf(const MediaFile& file, int index) {
    AVFormatContext* format = file.format();
    AVStream* stream = format->streams[index];
    const int count = avformat_index_get_entries_count(stream);
    if (count == 0)
        return {};
    // The index holds decoding times; a keyframe is shown as long after its decoding time as the
    // stream's first frame, which is a keyframe. The player counts from the file's start.
    const double base = av_q2d(stream->time_base);
    const int64_t first = avformat_index_get_entry(stream, 0)->timestamp;
    double shown = 0;
    if (stream->start_time != AV_NOPTS_VALUE)
        shown = stream->start_time * base;
    if (format->start_time != AV_NOPTS_VALUE)
        shown -= static_cast<double>(format->start_time) / AV_TIME_BASE;
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (entry->flags & AVINDEX_KEYFRAME)
            times.push_back(static_cast<double>(entry->timestamp - first) * base + shown);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

VideoHeader readVideoHeader(const QString& path) {
    // The index is in the header; nothing needs decoding.
    Result<MediaFile> file = MediaFile::open(path, MediaFile::Probe::header);
    if (!file)
        return {};
    const int index = av_find_best_stream(file->format(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return {};
    return {keyframesOf(*file, index), file->rotation(index)};
}

std::vector<double> keyframeTimes(const QString& path) {
    return readVideoHeader(path).keyframes;
}

double tolerantTarget(const std::vector<double>& keyframes, double seconds, double tolerance) {
    const auto after = std::lower_bound(keyframes.begin(), keyframes.end(), seconds);
    std::optional<double> nearest;
    if (after != keyframes.end())
        nearest = *after;
    if (after != keyframes.begin() && (!nearest || seconds - *(after - 1) < *nearest - seconds))
        nearest = *(after - 1);
    if (nearest && std::abs(*nearest + nudge - seconds) <= tolerance)
        return *nearest + nudge;
    return seconds;
}
