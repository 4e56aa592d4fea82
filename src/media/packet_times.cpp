/*
 * Turns packet timestamps, durations and skip-samples side data into seconds, and works out how
 * long frames and sound packets last. Times pass through the stream's time base, while sample
 * counts are divided by the sample rate. The sample count of a sound packet is sought in steps,
 * each tried only when the one before gives nothing: FFmpeg's own answer, the AAC configuration,
 * then the packet's header. The functions keep no state, so they may be called in any order.
 */
#include "media/packet_times.h"

#include "media/packet_samples.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/intreadwrite.h>
}

namespace av {
namespace {

// The samples of each AAC packet, as its configuration says: 1024, or 960 where it says so; none
// for the kinds whose packets the decoder may double (with spectral band replication) or that it
// names past the first byte.
int aacSamples(const AVCodecParameters& codec) {
    const uint8_t* config = codec.extradata;
    if (!config || codec.extradata_size < 2)
        return 0;
    const int kind = config[0] >> 3;
    const int rateIndex = ((config[0] & 7) << 1) | (config[1] >> 7);
    // Index 15 means the rate itself is written out next, which moves the flag read below out of
    // the second byte. Bytes 0x12 0x10 give kind 2 and index 4, and their clear flag means 1024.
    if (kind < 1 || kind > 4 || rateIndex == 15)
        return 0;
    // After the kind, the rate's index and the channels' configuration: the frame length flag.
    return (config[1] >> 2) & 1 ? 960 : 1024;
}

} // namespace

double seconds(int64_t ticks, AVRational base) {
    return double(ticks) * av_q2d(base);
}

int64_t ticks(double seconds, AVRational base) {
    return std::llround(seconds / av_q2d(base));
}

std::pair<double, double> trimmedSeconds(const AVPacket& packet, const AVStream& stream) {
    size_t size = 0;
    const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    const int rate = stream.codecpar->sample_rate;
    if (!skip || size < 8 || rate <= 0)
        return {0, 0};
    // The side data begins with two little-endian 32-bit counts, start then end: 1024 at 48000 Hz
    // trims about 0.0213 s.
    return {double(AV_RL32(skip)) / rate, double(AV_RL32(skip + 4)) / rate};
}

Shown shown(const AVPacket& packet, const AVStream& stream, double unstored) {
    const auto [head, tail] = trimmedSeconds(packet, stream);
    const double start = seconds(packet.pts, stream.time_base);
    // A duration of zero or less counts as not stored.
    const double end = packet.duration > 0 ? seconds(packet.pts + packet.duration, stream.time_base)
                                           : start + unstored;
    return {start + head, end - tail};
}

std::optional<double> frameLength(AVFormatContext* format, AVStream* stream) {
    const AVCodecParameters* codec = stream->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (codec->frame_size > 0 && codec->sample_rate > 0)
            return double(codec->frame_size) / codec->sample_rate;
        return std::nullopt;
    }
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    // An unknown rate comes back as 0/1, which must not reach the division.
    if (rate.num > 0 && rate.den > 0)
        return 1 / av_q2d(rate);
    return std::nullopt;
}

std::optional<int> soundSamples(const AVStream& stream, int bytes) {
    AVCodecParameters* codec = stream.codecpar;
    int samples = av_get_audio_frame_duration2(codec, bytes);
    if (samples <= 0 && codec->codec_id == AV_CODEC_ID_AAC)
        samples = aacSamples(*codec);
    return samples > 0 ? std::optional(samples) : std::nullopt;
}

std::optional<int> soundSamples(const AVStream& stream, const AVPacket& packet) {
    if (const std::optional<int> samples = soundSamples(stream, packet.size))
        return samples;
    if (!packet.data || packet.size <= 0)
        return std::nullopt;
    return packetsamples::fromHeader(stream.codecpar->codec_id, {packet.data, size_t(packet.size)});
}

} // namespace av
