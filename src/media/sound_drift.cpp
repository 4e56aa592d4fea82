#include "media/sound_drift.h"

#include "media/av_handles.h"
#include "media/only_stream.h"
#include "media/packet_times.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace sounddrift {
namespace {

// One packet of the stream: its decoding time, and how many samples it holds where that is told.
struct Packed {
    int64_t time = 0;
    std::optional<int> samples;
};

// MPEG-4's index lists every packet the demuxer gives.
bool indexesEvery(const AVFormatContext* format, AVStream* stream) {
    return std::string_view(format->iformat->name).starts_with("mov,") &&
           avformat_index_get_entries_count(stream) > 0;
}

// From the index's sizes, which tell the samples of codecs whose packets all hold as many or
// whose size says how many; those whose packets say it only in their header are read.
std::optional<std::vector<Packed>> listed(AVStream* stream, int64_t from, int64_t to) {
    std::vector<Packed> packets;
    for (int i = 0; i < avformat_index_get_entries_count(stream); ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (!entry || entry->timestamp < from || entry->timestamp >= to)
            continue;
        packets.push_back({entry->timestamp, av::soundSamples(*stream, entry->size)});
        if (!packets.back().samples)
            return std::nullopt;
    }
    return packets;
}

std::vector<Packed> read(AVFormatContext* format, AVStream* stream, int64_t from, int64_t to) {
    const av::OnlyStream only(format, stream->index);
    if (av_seek_frame(format, stream->index, std::max<int64_t>(from, 0), AVSEEK_FLAG_BACKWARD) <
            0 &&
        av_seek_frame(format, stream->index, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return {};
    std::vector<Packed> packets;
    const av::Packet packet(av_packet_alloc());
    while (av_read_frame(format, packet.get()) >= 0) {
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const bool ours = packet->stream_index == stream->index && time != AV_NOPTS_VALUE;
        if (ours && time >= from && time < to)
            packets.push_back({time, av::soundSamples(*stream, *packet)});
        av_packet_unref(packet.get());
        if (ours && time >= to)
            break;
    }
    return packets;
}

} // namespace

std::optional<double> within(AVFormatContext* format, AVStream* stream,
                             const std::optional<TimeRange>& range) {
    const AVRational base = stream->time_base;
    const auto ticks = [&](double seconds) { return std::llround(seconds / av_q2d(base)); };
    const int64_t from = range ? ticks(range->start) : std::numeric_limits<int64_t>::min();
    const int64_t to = range ? ticks(range->end) : std::numeric_limits<int64_t>::max();
    std::optional<std::vector<Packed>> packets;
    if (indexesEvery(format, stream))
        packets = listed(stream, from, to);
    if (!packets)
        packets = read(format, stream, from, to);
    // How far each packet's time is off where its samples start as they are played, counted
    // from the first packet's.
    const AVRational rate{1, stream->codecpar->sample_rate};
    int64_t played = 0;
    int64_t least = 0, most = 0;
    for (const Packed& packet : *packets) {
        if (!packet.samples || rate.den <= 0)
            return std::nullopt;
        const int64_t off = packet.time - packets->front().time - av_rescale_q(played, rate, base);
        least = std::min(least, off);
        most = std::max(most, off);
        played += *packet.samples;
    }
    return av::seconds(most - least, base);
}

} // namespace sounddrift
