#include "media/silent_packets.h"

#include "media/sample_peak.h"
#include "media/stream_decoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Silence this many packets long is coded and one from its middle taken, as a stream's inner
// packets are: past the encoder's start, before its end.
constexpr int codedPackets = 4;
// A packet's samples where its codec takes any number (PCM).
constexpr int anyFrame = 1024;
// What a decoder may give for silence, at full scale 1.
constexpr double quiet = 1e-4;

av::Codec openEncoder(const AVCodecParameters& stream) {
    const AVCodec* encoder = avcodec_find_encoder(stream.codec_id);
    if (!encoder || !encoder->sample_fmts || stream.sample_rate <= 0)
        return nullptr;
    av::Codec context(avcodec_alloc_context3(encoder));
    if (!context)
        return nullptr;
    // A container may tell only how many channels there are: they are then in their usual order.
    if (stream.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&context->ch_layout, stream.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&context->ch_layout, &stream.ch_layout) < 0)
        return nullptr;
    context->sample_rate = stream.sample_rate;
    context->sample_fmt = encoder->sample_fmts[0];
    context->time_base = {1, stream.sample_rate};
    context->profile = stream.profile;
    // Packets as a container holds them, their configuration apart.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context.get(), encoder, nullptr) < 0)
        return nullptr;
    return context;
}

// A frame of silence for the encoder.
av::Frame silentFrame(const AVCodecContext& encoder) {
    av::Frame frame(av_frame_alloc());
    if (!frame || av_channel_layout_copy(&frame->ch_layout, &encoder.ch_layout) < 0)
        return nullptr;
    frame->nb_samples = encoder.frame_size > 0 ? encoder.frame_size : anyFrame;
    frame->format = encoder.sample_fmt;
    frame->sample_rate = encoder.sample_rate;
    if (av_frame_get_buffer(frame.get(), 0) < 0 ||
        av_samples_set_silence(frame->extended_data, 0, frame->nb_samples,
                               encoder.ch_layout.nb_channels, encoder.sample_fmt) < 0)
        return nullptr;
    return frame;
}

// The packets the encoder makes of some frames of silence.
std::vector<av::Packet> encoded(AVCodecContext* encoder, AVFrame* frame) {
    std::vector<av::Packet> packets;
    for (int i = 0; i <= codedPackets; ++i) {
        frame->pts = i * frame->nb_samples;
        if (avcodec_send_frame(encoder, i < codedPackets ? frame : nullptr) < 0)
            return {};
        av::Packet packet(av_packet_alloc());
        while (packet && avcodec_receive_packet(encoder, packet.get()) >= 0)
            packets.push_back(std::exchange(packet, av::Packet(av_packet_alloc())));
    }
    return packets;
}

// Whether every sample of the frame is silent.
bool silent(const AVFrame& frame) {
    const std::optional<double> peak = av::samplePeak(frame);
    return peak && *peak <= quiet;
}

// The packet, given over and over to a decoder set up as the stream says, gives frames of that
// many samples, all silent.
bool decodesAsSilence(const AVStream& stream, const AVPacket& packet, int samples) {
    const av::Codec context = av::decoderOf(stream);
    if (!context)
        return false;
    const av::Frame frame(av_frame_alloc());
    int frames = 0;
    for (int i = 0; i < codedPackets; ++i) {
        if (avcodec_send_packet(context.get(), &packet) < 0)
            return false;
        while (avcodec_receive_frame(context.get(), frame.get()) >= 0) {
            // The first frame may lack what a decoder trims at a stream's start (Opus's skip).
            const bool fits =
                (frames == 0 || frame->nb_samples == samples) &&
                frame->sample_rate == stream.codecpar->sample_rate &&
                frame->ch_layout.nb_channels == stream.codecpar->ch_layout.nb_channels;
            if (!fits || !silent(*frame))
                return false;
            ++frames;
            av_frame_unref(frame.get());
        }
    }
    return frames > 1;
}

} // namespace

SilentPackets::SilentPackets(av::Packet packet, int samples, int sampleRate, AVRational timeBase)
    : m_packet(std::move(packet)), m_samples(samples), m_sampleRate(sampleRate),
      m_timeBase(timeBase) {}

SilentPackets::SilentPackets(SilentPackets&&) noexcept = default;
SilentPackets& SilentPackets::operator=(SilentPackets&&) noexcept = default;
SilentPackets::~SilentPackets() = default;

std::optional<SilentPackets> SilentPackets::of(const AVStream& stream) {
    const av::Codec encoder = openEncoder(*stream.codecpar);
    const av::Frame frame = encoder ? silentFrame(*encoder) : nullptr;
    if (!frame)
        return std::nullopt;
    std::vector<av::Packet> packets = encoded(encoder.get(), frame.get());
    if (packets.size() < 2)
        return std::nullopt;
    const AVPacket& middle = *packets[packets.size() / 2];
    if (!decodesAsSilence(stream, middle, frame->nb_samples))
        return std::nullopt;
    // Its bytes alone, without what the encoder told of its times.
    av::Packet packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), middle.size) < 0)
        return std::nullopt;
    std::memcpy(packet->data, middle.data, size_t(middle.size));
    packet->flags = middle.flags;
    return SilentPackets(std::move(packet), frame->nb_samples, encoder->sample_rate,
                         stream.time_base);
}

int64_t SilentPackets::ticks(int64_t count) const {
    return av_rescale_q(count * m_samples, {1, m_sampleRate}, m_timeBase);
}

int64_t SilentPackets::covering(int64_t ticks) const {
    int64_t count = 0;
    while (this->ticks(count) < ticks)
        ++count;
    return count;
}

int64_t SilentPackets::nearest(int64_t ticks) const {
    const int64_t count = covering(ticks);
    return count > 0 && ticks - this->ticks(count - 1) < this->ticks(count) - ticks ? count - 1
                                                                                    : count;
}

av::Packet SilentPackets::packet() const {
    return av::Packet(av_packet_clone(m_packet.get()));
}
