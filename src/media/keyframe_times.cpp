#include "media/keyframe_times.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/only_stream.h"
#include "media/packet_times.h"
#include "media/picture_stream.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Within one frame of the keyframe, never before it.
constexpr double nudge = 0.001;

// The packets read at most to find the first frame, or one keyframe.
constexpr int packetsToRead = 256;

// The stream's first packets that tell whether its frames are shown in another order than they
// are decoded: where they are, the packet after a keyframe is one that B-frames are shown before.
constexpr int packetsToCompare = 8;

// How long after its decoding time the stream's first frame, a keyframe, is shown, and whether
// frames are shown in another order than decoded. The index holds decoding times only, and the
// stream's start is its first frame shown, which an edit list may put after frames it hides: the
// first packet tells. Without reordering, every keyframe is shown that long after its decoding.
struct Showing {
    int64_t lag = 0;
    bool reordered = false;
};

Showing showingOf(AVFormatContext* format, AVStream* stream) {
    const int64_t first = avformat_index_get_entry(stream, 0)->timestamp;
    Showing showing{stream->start_time == AV_NOPTS_VALUE || first == AV_NOPTS_VALUE
                        ? 0
                        : stream->start_time - first};
    const av::Packet packet(av_packet_alloc());
    int compared = 0;
    for (int read = 0; packet && read < packetsToRead && compared < packetsToCompare; ++read) {
        if (av_read_frame(format, packet.get()) < 0)
            break;
        const bool found = packet->stream_index == stream->index;
        const bool timed = packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE;
        const int64_t decoded = packet->dts;
        const int64_t lag = timed ? packet->pts - packet->dts : 0;
        av_packet_unref(packet.get());
        if (!found)
            continue;
        if (compared++ == 0) {
            if (!timed || decoded != first)
                return showing;
            showing.lag = lag;
        } else if (timed && lag != showing.lag) {
            showing.reordered = true;
            break;
        }
    }
    return showing;
}

// When the keyframe of the index entry is shown: its packet's own presentation time, as frames
// shown before it that it is decoded ahead of (an open group's leading pictures) delay it more
// than the first keyframe. The seek, asked in presentation time, lands on the entry when given
// its decoding time plus the first frame's lag; guessed so where the packet can't be read.
int64_t shownTime(AVFormatContext* format, AVStream* stream, const AVIndexEntry& entry,
                  int64_t lag) {
    const int64_t guess = entry.timestamp + lag;
    const av::Packet packet(av_packet_alloc());
    if (!packet || av_seek_frame(format, stream->index, guess, AVSEEK_FLAG_BACKWARD) < 0)
        return guess;
    for (int read = 0; read < packetsToRead; ++read) {
        if (av_read_frame(format, packet.get()) < 0)
            break;
        const bool found = packet->stream_index == stream->index && packet->dts != AV_NOPTS_VALUE &&
                           packet->dts >= entry.timestamp;
        const bool exact = found && packet->dts == entry.timestamp && packet->pts != AV_NOPTS_VALUE;
        const int64_t shown = packet->pts;
        av_packet_unref(packet.get());
        if (found)
            return exact ? shown : guess;
    }
    return guess;
}

// Where the streams start, in seconds: where the earliest stream of pictures or sound does, as
// FFmpeg finds when it probes the streams, which the header alone leaves to be found.
double streamsStart(const AVFormatContext* format) {
    std::optional<double> earliest;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (stream->start_time == AV_NOPTS_VALUE || type == AVMEDIA_TYPE_SUBTITLE ||
            type == AVMEDIA_TYPE_DATA)
            continue;
        const double start = static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
        earliest = std::min(earliest.value_or(start), start);
    }
    return earliest.value_or(0);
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
    const double start = file.timelineStart().value_or(streamsStart(format));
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
    const av::OnlyStream only(format, index);
    const Showing showing = showingOf(format, stream);
    std::vector<int64_t> times;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (!(entry->flags & AVINDEX_KEYFRAME) || (entry->flags & AVINDEX_DISCARD_FRAME))
            continue;
        times.push_back(showing.reordered ? shownTime(format, stream, *entry, showing.lag)
                                          : entry->timestamp + showing.lag);
    }
    std::sort(times.begin(), times.end());
    return times;
}

VideoHeader readVideoHeader(const QString& path) {
    // The index is in the header; nothing needs decoding.
    Result<MediaFile> file = MediaFile::open(path, MediaFile::Probe::header);
    if (!file)
        return {};
    const int index = av::pictureStream(file->format());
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
