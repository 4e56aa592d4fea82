#include "media/packet_samples.h"

#include <algorithm>
#include <array>
#include <bit>

namespace packetsamples {
namespace {

// The table of contents' configuration names each frame's length; its last two bits, how many
// frames the packet holds (RFC 6716, 3.1).
std::optional<int> opus(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return std::nullopt;
    const int config = bytes[0] >> 3;
    // In 48 kHz samples: silk's 10 to 60 ms, hybrid's 10 and 20 ms, celt's 2.5 to 20 ms.
    constexpr std::array silk{480, 960, 1920, 2880};
    constexpr std::array hybrid{480, 960};
    constexpr std::array celt{120, 240, 480, 960};
    const int frame = config < 12   ? silk[config % 4]
                      : config < 16 ? hybrid[config % 2]
                                    : celt[config % 4];
    int frames = 0;
    switch (bytes[0] & 3) {
    case 0:
        frames = 1;
        break;
    case 1:
    case 2:
        frames = 2;
        break;
    default:
        if (bytes.size() < 2)
            return std::nullopt;
        frames = bytes[1] & 0x3f;
    }
    // No packet lasts longer than 120 ms.
    if (frames == 0 || frames * frame > 5760)
        return std::nullopt;
    return frames * frame;
}

// After the sync code and two bytes of block size, rate, channels and sample size comes the
// frame's number in UTF-8's coding, then the block size where its code says it follows.
std::optional<int> flac(std::span<const uint8_t> bytes) {
    if (bytes.size() < 5 || bytes[0] != 0xff || (bytes[1] & 0xfe) != 0xf8)
        return std::nullopt;
    const int code = bytes[2] >> 4;
    if (code == 1)
        return 192;
    if (code >= 2 && code <= 5)
        return 576 << (code - 2);
    if (code >= 8)
        return 256 << (code - 8);
    if (code == 0)
        return std::nullopt;
    // The number's first byte says in its leading ones how many bytes it takes, where it has any.
    const int ones = std::countl_one(bytes[4]);
    if (ones == 1 || ones > 7)
        return std::nullopt;
    const size_t at = 4 + size_t(std::max(ones, 1));
    if (code == 6)
        return at < bytes.size() ? std::optional(bytes[at] + 1) : std::nullopt;
    return at + 1 < bytes.size() ? std::optional(((bytes[at] << 8) | bytes[at + 1]) + 1)
                                 : std::nullopt;
}

// A packet may hold several syncframes: each independent one of the first programme adds its
// audio blocks of 256 samples, while dependent ones carry more channels of the same time.
std::optional<int> eac3(std::span<const uint8_t> bytes) {
    int samples = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        const std::span<const uint8_t> frame = bytes.subspan(at);
        if (frame.size() < 6 || frame[0] != 0x0b || frame[1] != 0x77)
            return std::nullopt;
        // The version of E-AC-3's header; an AC-3 frame lays its out otherwise.
        const int version = frame[5] >> 3;
        if (version <= 10 || version > 16)
            return std::nullopt;
        const int type = frame[2] >> 6;
        const int programme = (frame[2] >> 3) & 7;
        const size_t size = ((size_t(frame[2] & 7) << 8 | frame[3]) + 1) * 2;
        if (size > frame.size())
            return std::nullopt;
        const int rateCode = frame[4] >> 6;
        constexpr std::array blocks{1, 2, 3, 6};
        if (type != 1 && programme == 0)
            samples += 256 * (rateCode == 3 ? 6 : blocks[(frame[4] >> 4) & 3]);
        at += size;
    }
    return samples > 0 ? std::optional(samples) : std::nullopt;
}

} // namespace

std::optional<int> fromHeader(AVCodecID codec, std::span<const uint8_t> bytes) {
    switch (codec) {
    case AV_CODEC_ID_OPUS:
        return opus(bytes);
    case AV_CODEC_ID_FLAC:
        return flac(bytes);
    case AV_CODEC_ID_EAC3:
        return eac3(bytes);
    default:
        return std::nullopt;
    }
}

} // namespace packetsamples
