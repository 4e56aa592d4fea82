#include "video/held_media.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/only_stream.h"
#include "media/packet_times.h"
#include "media/picture_stream.h"
#include "media/sound_stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace heldmedia {
namespace {

// Packets are read from this far before a time to this far after it: more than a picture is
// ever decoded ahead of where it shows.
constexpr double around = 1.0;
// What the rounding of times to a file's time base may add at each join.
constexpr double rounding = 0.002;

using av::seconds;
using av::Shown;

// A picture shows until the next one, whatever length it stores (a phone's frames may be spaced
// wider than their rate); the last, and a sound packet, last their stored length, or a guess
// where they store none.
void fillLengths(std::vector<Shown>& frames, double guess, bool picture) {
    std::ranges::sort(frames, {}, &Shown::start);
    for (size_t i = 0; i < frames.size(); ++i) {
        const double next = i + 1 < frames.size() ? frames[i + 1].start : 0;
        if (picture && next > frames[i].start)
            frames[i].end = next;
        else if (frames[i].end <= frames[i].start)
            frames[i].end =
                frames[i].start + (next > frames[i].start ? next - frames[i].start : guess);
    }
}

// A frame's length where the stream doesn't store one: its rate's, or a sound packet's.
double guessedFrame(AVFormatContext* format, AVStream* stream) {
    const bool sound = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    return av::frameLength(format, stream).value_or(sound ? 0.02 : 1.0 / 30);
}

// What the stream's packets read around the time show, in order.
std::vector<Shown> shownAround(AVFormatContext* format, AVStream* stream, double time) {
    const av::OnlyStream only(format, stream->index);
    const AVRational base = stream->time_base;
    const double from = std::max(0.0, time - around);
    if (av_seek_frame(format, stream->index, av::ticks(from, base), AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format, stream->index, 0, AVSEEK_FLAG_BACKWARD);
    const int sampleRate = stream->codecpar->sample_rate;
    const bool sound = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && sampleRate > 0;
    std::vector<Shown> frames;
    const av::Packet packet(av_packet_alloc());
    while (av_read_frame(format, packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream->index;
        const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const bool past = ours && dts != AV_NOPTS_VALUE && seconds(dts, base) > time + around;
        if (ours && packet->pts != AV_NOPTS_VALUE && !(packet->flags & AV_PKT_FLAG_DISCARD))
            frames.push_back(av::shown(*packet, *stream));
        av_packet_unref(packet.get());
        if (past)
            break;
    }
    fillLengths(frames, guessedFrame(format, stream), !sound);
    return frames;
}

// The first and the last of the stream's packets within the range, read around its ends.
template <typename Within>
std::optional<std::pair<Shown, Shown>> endsWithin(AVFormatContext* format, AVStream* stream,
                                                  const TimeRange& range, Within within) {
    const std::vector<Shown> head = shownAround(format, stream, range.start);
    const auto first = std::ranges::find_if(head, within);
    if (first == head.end())
        return std::nullopt;
    const std::vector<Shown> tail = shownAround(format, stream, range.end);
    const auto last = std::ranges::find_if(tail.rbegin(), tail.rend(), within);
    return std::pair{*first, last == tail.rend() ? *first : *last};
}

// Where the stream stops showing, read from its last packets.
std::optional<double> streamEnd(AVFormatContext* format, AVStream* stream) {
    double header = 0;
    if (stream->duration > 0)
        header = seconds((stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time) +
                             stream->duration,
                         stream->time_base);
    else if (format->duration > 0)
        header = double(format->duration) / AV_TIME_BASE;
    std::optional<double> end;
    for (const Shown& shown : shownAround(format, stream, header))
        end = std::max(end.value_or(shown.end), shown.end);
    return end;
}

// The last frame of the picture when the range starts where it has stopped showing.
std::optional<Shown> lastBefore(AVFormatContext* format, AVStream* stream, const TimeRange& range) {
    const std::vector<Shown> frames = shownAround(format, stream, range.start);
    if (frames.empty() || frames.back().middle() >= range.start)
        return std::nullopt;
    const std::optional<double> end = streamEnd(format, stream);
    if (!end || *end > frames.back().end + rounding)
        return std::nullopt;
    return frames.back();
}

// The picture's frames whose middles lie in the range, or the last frame held through it.
std::optional<Span> pictureOf(AVFormatContext* format, AVStream* stream, const TimeRange& range) {
    const auto ends = endsWithin(format, stream, range, [&](const Shown& frame) {
        return frame.middle() >= range.start && frame.middle() < range.end;
    });
    if (!ends) {
        const std::optional<Shown> last = lastBefore(format, stream, range);
        if (!last)
            return std::nullopt;
        return Span{range.start, range.end, last->length(), last->length(), last->start};
    }
    const auto& [first, last] = *ends;
    return Span{first.start, last.end, first.length(), last.length(), std::nullopt};
}

// The samples that lie in the range.
std::optional<Span> soundOf(AVFormatContext* format, AVStream* stream, const TimeRange& range) {
    const auto ends = endsWithin(format, stream, range, [&](const Shown& packet) {
        return packet.end > range.start && packet.start < range.end;
    });
    if (!ends)
        return std::nullopt;
    const auto& [first, last] = *ends;
    return Span{std::max(range.start, first.start), std::min(range.end, last.end), first.length(),
                last.length(), std::nullopt};
}

} // namespace

std::optional<double> endOf(const MediaFile& file, int index) {
    return streamEnd(file.format(), file.format()->streams[index]);
}

std::optional<double> frameShownAt(const MediaFile& file, double time) {
    AVFormatContext* format = file.format();
    const int picture = av::pictureStream(format);
    if (picture < 0)
        return std::nullopt;
    std::optional<double> start;
    for (const Shown& frame : shownAround(format, format->streams[picture], time)) {
        if (frame.start <= time)
            start = frame.start;
    }
    return start;
}

Held of(const MediaFile& file, const TimeRange& range) {
    AVFormatContext* format = file.format();
    Held held;
    if (const int picture = av::pictureStream(format); picture >= 0)
        held.picture = pictureOf(format, format->streams[picture], range);
    if (const int sound = av::soundStream(format); sound >= 0)
        held.sound = soundOf(format, format->streams[sound], range);
    return held;
}

Span encoded(std::optional<Span> picture, const TimeRange& range, double frame) {
    if (!picture)
        return Span{range.start, range.end, frame, frame, std::nullopt};
    picture->end = std::max(picture->end, range.end);
    return *picture;
}

std::optional<Reach> reach(const QList<TimeRange>& stretches,
                           const QList<std::optional<Span>>& held) {
    // Stretches after the last that holds the stream add nothing to it.
    qsizetype count = held.size();
    while (count > 0 && !held[count - 1])
        --count;
    if (count == 0)
        return std::nullopt;
    const auto firstHeld = std::ranges::find_if(held, [](const auto& span) { return bool(span); });
    double before = 0;
    for (qsizetype i = 0; i + 1 < count; ++i)
        before += stretches[i].duration();
    const Span& last = *held[count - 1];
    return Reach{before + last.end - stretches[count - 1].start,
                 (*firstHeld)->firstFrame + last.lastFrame + rounding * count};
}

} // namespace heldmedia
