#pragma once

#include <cstdint>
#include <optional>
#include <span>

extern "C" {
#include <libavcodec/codec_id.h>
}

// How many samples a sound packet holds by its own header, for the codecs whose packets may each
// hold another number, where neither FFmpeg's parameters nor the packet's size tell and a
// container's stored length may stretch over a gap.
namespace packetsamples {

// Opus's at 48 kHz, as its streams count; FLAC's, and E-AC-3's main programme. None for another
// codec or for bytes that don't begin as its packets do.
std::optional<int> fromHeader(AVCodecID codec, std::span<const uint8_t> bytes);

} // namespace packetsamples
