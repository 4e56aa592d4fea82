#include "media/keyframe_times.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/packet_times.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Within one frame of the keyframe, never before it.
constexpr double nudge = 0.001;

// The packets read at most for the picture's first, past those of the other streams before it.
constexpr int packetsToFirst = 256;

// How long after its decoding time a keyframe is shown: as long as the stream's first frame, which
// is a keyframe. The index holds decoding times only, and the stream's start is its first frame
// shown, which an edit list may put after frames it hides: the first packet tells.
int64_t showingLag(AVFormatContext* format, AVStream* stream) {
    const int64_t first = avformat_index_get_entry(stream, 0)->timestamp;
    const int64_t byStart = stream->start_time == AV_NOPTS_VALUE || first == AV_NOPTS_VALUE
                                ? 0
                                : stream->start_time - first;
    const av::Packet packet(av_packet_alloc());
    for (int read = 0; packet && read < packetsToFirst; ++read) {
        if (av_read_frame(format, packet.get()) < 0)
            break;
        const bool found = packet->stream_index == stream->index;
        const bool timed =
            packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE && packet->dts == first;
        const int64_t lag = timed ? packet->pts - packet->dts : 0;
        av_packet_unref(packet.get());
        if (found)
            return timed ? lag : byStart;
    }
    return byStart;
}

// When the first keyframe the stream reads from where the demuxer stands is shown, in its time
// base; none when it reads none.
std::optional<int64_t> firstKeyframeShown(AVFormatContext* format, int index) {
    const av::Packet packet(av_packet_alloc());
    while (packet && av_read_frame(format, packet.get()) >= 0) {
        const bool found = packet->stream_index == index && (packet->flags & AV_PKT_FLAG_KEY) &&
                           packet->pts != AV_NOPTS_VALUE;
        const int64_t pts = packet->pts;
        av_packet_unref(packet.get());
        if (found)
            return pts;
    }
    return std::nullopt;
}

std::vector<double> keyframesOf(const MediaFile& file, int index) {
    AVFormatContext* format = file.format();
    const std::vector<int64_t> keyframes = shownKeyframes(format, index);
    // The player counts from where its timeline of the file starts.
    const double base = av_q2d(format->streams[index]->time_base);
    const double start = file.timelineStart().value_or(0);
    std::vector<double> times;
    for (int64_t keyframe : keyframes)
        times.push_back(static_cast<double>(keyframe) * base - start);
    return times;
}

} // namespace

std::vector<int64_t> shownKeyframes(AVFormatContext* format, int index) {
    AVStream* stream = format->streams[index];
    const int count = avformat_index_get_entries_count(stream);
    if (count == 0)
        return {};
    const int64_t lag = showingLag(format, stream);
    std::vector<int64_t> times;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if ((entry->flags & AVINDEX_KEYFRAME) && !(entry->flags & AVINDEX_DISCARD_FRAME))
            times.push_back(entry->timestamp + lag);
    }
    std::sort(times.begin(), times.end());
    return times;
}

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

void seekToKeyframeShownBy(AVFormatContext* format, int index, double seconds) {
    const AVRational base = format->streams[index]->time_base;
    const int64_t target = av::ticks(seconds, base);
    // Back to the stream's first packet at the most, whose keyframe is the first.
    for (const double back : {0.0, 1.0, 4.0, 15.0, 60.0, std::max(seconds, 0.0) + 60}) {
        const int64_t at = av::ticks(seconds - back, base);
        if (av_seek_frame(format, index, at, AVSEEK_FLAG_BACKWARD) < 0)
            continue;
        const std::optional<int64_t> shown = firstKeyframeShown(format, index);
        if (!shown || *shown <= target || back > 60) {
            av_seek_frame(format, index, at, AVSEEK_FLAG_BACKWARD);
            return;
        }
    }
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
