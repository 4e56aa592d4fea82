#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace av {

// The file's sound: the audio stream FFmpeg takes as its best, so that a commentary track placed
// before the main one is never the one planned, written or checked; -1 where there is none.
inline int soundStream(AVFormatContext* format) {
    return av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

} // namespace av
