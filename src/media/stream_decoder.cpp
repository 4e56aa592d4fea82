/*
 * Opens a decoder for a stream and runs it for its answers alone: decoded frames are released at
 * once and not handed on.
 */
#include "media/stream_decoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace av {

Codec decoderOf(const AVStream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    // Kept null without a decoder, because avcodec_alloc_context3 would return a context even for
    // a null codec.
    Codec context(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0 ||
        avcodec_open2(context.get(), decoder, nullptr) < 0)
        return nullptr;
    return context;
}

Drained drain(AVCodecContext& decoder, AVFrame& frame) {
    Drained drained;
    // Every negative answer ends the loop, a decoding error as much as EAGAIN or EOF; answer tells
    // them apart.
    while ((drained.answer = avcodec_receive_frame(&decoder, &frame)) >= 0) {
        drained.framed = true;
        av_frame_unref(&frame);
    }
    return drained;
}

Drained finish(AVCodecContext& decoder, AVFrame& frame) {
    avcodec_send_packet(&decoder, nullptr);
    return drain(decoder, frame);
}

} // namespace av
