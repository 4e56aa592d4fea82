#include "media/sound_join.h"

#include "media/only_stream.h"
#include "media/sample_peak.h"
#include "media/silent_packets.h"
#include "media/stream_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace soundjoin {
namespace {

// How many packets of the silence are decoded: later ones decode as those before them did.
constexpr int64_t silenceDecoded = 3;
// Levels this far apart, at full scale 1, sound alike whatever their ratio.
constexpr double alike = 0.01;
// How far a frame's loudest sample may part from its own, as a share of it: the first frame after
// a join overlaps what the join put before it, the others only borrow from it.
constexpr double firstApart = 0.75;
constexpr double laterApart = 0.5;

// Each frame is heard in parts, so that a stretch of a frame near mute isn't hidden by the loud
// rest of it.
constexpr int parts = 4;
using Peaks = std::array<double, parts>;

// The loudest sample of each part of the frame; a part of a format not known counts as loud.
Peaks partPeaks(const AVFrame& frame) {
    Peaks peaks{};
    for (int part = 0; part < parts; ++part)
        peaks[size_t(part)] = av::samplePeak(frame, frame.nb_samples * part / parts,
                                             frame.nb_samples * (part + 1) / parts)
                                  .value_or(1);
    return peaks;
}

double loudest(const Peaks& peaks) {
    return *std::ranges::max_element(peaks);
}

// The loudest samples of each frame the packets decode to, one after another.
std::vector<Peaks> peaks(const AVStream& stream, const std::vector<const AVPacket*>& packets) {
    const av::Codec context = av::decoderOf(stream);
    if (!context)
        return {};
    std::vector<Peaks> found;
    const av::Frame frame(av_frame_alloc());
    const auto take = [&] {
        while (avcodec_receive_frame(context.get(), frame.get()) >= 0) {
            found.push_back(partPeaks(*frame));
            av_frame_unref(frame.get());
        }
    };
    for (const AVPacket* packet : packets) {
        avcodec_send_packet(context.get(), packet);
        take();
    }
    avcodec_send_packet(context.get(), nullptr);
    take();
    return found;
}

bool near(double heard, double own, double apart) {
    return std::abs(heard - own) <= std::max(apart * own, alike);
}

} // namespace

bool heardAsItsParts(const AVStream& stream, const Join& join) {
    if (join.after.empty())
        return true;
    std::vector<av::Packet> silence;
    const int64_t silent = join.silence ? std::min(join.silent, silenceDecoded) : 0;
    for (int64_t i = 0; i < silent; ++i)
        silence.push_back(join.silence->packet());
    std::vector<const AVPacket*> joined = join.before;
    for (const av::Packet& packet : silence)
        joined.push_back(packet.get());
    joined.insert(joined.end(), join.after.begin(), join.after.end());
    std::vector<const AVPacket*> own = join.ownBefore;
    own.insert(own.end(), join.after.begin(), join.after.end());
    const std::vector<Peaks> heard = peaks(stream, joined);
    const std::vector<Peaks> ownPeaks = peaks(stream, own);
    // Counted from the end, which both end with the same packets.
    const size_t after = join.after.size();
    if (heard.size() < after + size_t(silent) || ownPeaks.size() < after)
        return false;
    // The silence's first frame holds the end of what came before it.
    for (size_t i = heard.size() - after - size_t(silent) + 1; i < heard.size() - after; ++i) {
        if (loudest(heard[i]) > alike)
            return false;
    }
    // The first frame after the join as a whole, as it overlaps what came before, and none of
    // its second half, where that has faded, far quieter than its own; the others part by part.
    const Peaks& first = heard[heard.size() - after];
    const Peaks& ownFirst = ownPeaks[ownPeaks.size() - after];
    if (!near(loudest(first), loudest(ownFirst), firstApart))
        return false;
    for (size_t part = parts / 2; part < parts; ++part) {
        if (ownFirst[part] - first[part] > std::max(firstApart * ownFirst[part], alike))
            return false;
    }
    for (size_t i = 1; i < after; ++i) {
        const Peaks& got = heard[heard.size() - after + i];
        const Peaks& expected = ownPeaks[ownPeaks.size() - after + i];
        for (size_t part = 0; part < parts; ++part) {
            if (!near(got[part], expected[part], laterApart))
                return false;
        }
    }
    return true;
}

Around::Around() = default;
Around::Around(Around&&) noexcept = default;
Around& Around::operator=(Around&&) noexcept = default;
Around::~Around() = default;

Around around(AVFormatContext* format, int stream, int64_t pts) {
    const AVStream* sound = format->streams[stream];
    const av::OnlyStream only(format, stream);
    // Far enough back for the packets before it in any sound codec's packet lengths.
    const int64_t back = av_rescale_q(1, {1, 2}, sound->time_base);
    Around found;
    if (av_seek_frame(format, stream, pts - back, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return found;
    std::deque<av::Packet> before;
    av::Packet packet(av_packet_alloc());
    while (int(found.from.size()) < packetsAfter && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index != stream || packet->pts == AV_NOPTS_VALUE) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->pts < pts) {
            before.push_back(std::move(packet));
            if (int(before.size()) > packetsBefore)
                before.pop_front();
        } else {
            found.from.push_back(std::move(packet));
        }
        packet.reset(av_packet_alloc());
    }
    found.before.assign(std::make_move_iterator(before.begin()),
                        std::make_move_iterator(before.end()));
    return found;
}

} // namespace soundjoin
