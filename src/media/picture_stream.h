#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace av {

// The file's picture: the video stream FFmpeg takes as its best, unless that is a cover picture,
// which is no video; -1 where there is none.
inline int pictureStream(AVFormatContext* format) {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0 || (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return -1;
    return index;
}

} // namespace av
