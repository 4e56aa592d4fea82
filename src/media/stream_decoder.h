#pragma once

#include "media/av_handles.h"

struct AVCodecContext;
struct AVFrame;
struct AVStream;

namespace av {

// A decoder of the stream's codec, opened with the stream's own parameters; none where there is
// no such decoder or it refuses them.
Codec decoderOf(const AVStream& stream);

// Takes every frame the decoder has ready, letting each go: whether there was one, and the
// decoder's last answer (EAGAIN where it wants more input, EOF once it has ended).
struct Drained {
    bool framed = false;
    int answer = 0;
};
Drained drain(AVCodecContext& decoder, AVFrame& frame);

// Tells the decoder its input has ended and takes what it still holds: whether a frame came, and
// the decoder then ended without a failure.
Drained finish(AVCodecContext& decoder, AVFrame& frame);

} // namespace av
