#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace av {

// The bytes of the length before each unit of an H.264 or HEVC stream stored as MPEG-4 stores it,
// as its configuration says; 0 for a stream of start codes, or of another codec.
inline int nalLengthSize(const AVCodecParameters& codec) {
    const int lengthAt = codec.codec_id == AV_CODEC_ID_H264   ? 4
                         : codec.codec_id == AV_CODEC_ID_HEVC ? 21
                                                              : -1;
    const uint8_t* extra = codec.extradata;
    if (lengthAt < 0 || !extra || codec.extradata_size <= lengthAt || extra[0] != 1)
        return 0;
    return (extra[lengthAt] & 3) + 1;
}

} // namespace av
