/*
 * Encodes one picture as an H.264 QuickTime movie by sending the same frame to the encoder again
 * and again with rising times. encodeStill checks that the FFmpeg libraries are there, then
 * StillEncoding opens the output and the encoder, converts the picture once, writes the frames,
 * flushes the encoder and ends the file. Each packet is added to the caller's digest just before
 * the muxer takes it.
 */
#include "media/still_encoder.h"

#include "media/av_handles.h"
#include "media/av_library.h"
#include "media/packet_digest.h"
#include "media/write_error.h"
#include "platform/paths.h"

#include <cmath>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace encoder {
namespace {

constexpr int framesPerSecond = 30;

struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using av::Frame;

Error failure(const QString& what) {
    return Error::media(QStringLiteral("The media couldn’t be encoded: %1.").arg(what));
}

// The picture in the encoder's format, converted with the BT.709 matrix it is tagged with.
Frame yuvFrame(const QImage& picture) {
    // Both libraries' RGB32 is a 32-bit value in the machine's own byte order, so the rows can be
    // handed over as they are.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    Frame frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = rgb.width();
    frame->height = rgb.height();
    const std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(
        rgb.width(), rgb.height(), AV_PIX_FMT_RGB32, rgb.width(), rgb.height(), AV_PIX_FMT_YUV420P,
        SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!scaler || av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Without this swscale would use its default BT.601 matrix and the colours would shift. The 1
    // and 0 mean full range in and limited range out, so white at 255 becomes luma 235 and black
    // 16; both 1 << 16 are a factor of 1, for contrast and saturation.
    sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const uint8_t* source[] = {rgb.constBits()};
    const int stride[] = {int(rgb.bytesPerLine())};
    sws_scale(scaler.get(), source, stride, 0, rgb.height(), frame->data, frame->linesize);
    return frame;
}

class StillEncoding {
public:
    StillEncoding(const QString& target, PacketDigest& digest)
        : m_target(target), m_digest(digest) {}
    ~StillEncoding() {
        // Closes the file after an early return; a run that reached its end has closed it already,
        // which left pb null.
        if (m_output && m_output->pb)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
    }

    Status run(const QImage& picture, double seconds) {
        // In 4:2:0 one colour sample covers two pixels each way, so a side of 1921 is refused. A
        // null picture gets the same error.
        if (picture.isNull() || picture.width() % 2 || picture.height() % 2)
            return failure(QStringLiteral("the picture’s sides are not even"));
        if (Status opened = open(picture.size()); !opened)
            return opened;
        const Frame frame = yuvFrame(picture);
        if (!frame)
            return failure(QStringLiteral("out of memory"));
        // 2.5 seconds make 75 frames; 0.01 seconds round to none and are raised to one, so the
        // movie is never empty.
        const auto count = std::max<int64_t>(1, std::llround(seconds * framesPerSecond));
        for (int64_t index = 0; index < count; ++index) {
            frame->pts = index;
            if (Status written = write(frame.get()); !written)
                return written;
        }
        // The encoder holds frames back to look ahead and reorder them; without this the movie
        // would lack its last ones. It must come before the trailer.
        if (Status flushed = write(nullptr); !flushed)
            return flushed;
        if (const int ended = av_write_trailer(m_output); ended < 0)
            return writeError(ended, m_target);
        // The last of the file leaves its buffer only now, where a full disk still shows.
        if (const int closed = avio_closep(&m_output->pb); closed < 0)
            return writeError(closed, m_target);
        return success();
    }

private:
    // The order matters: openEncoder reads the container's flags from m_output, the stream copies
    // its parameters from the opened encoder, and the header needs the stream and the open file.
    Status open(QSize size) {
        if (avformat_alloc_output_context2(&m_output, nullptr, "mov", nullptr) < 0)
            return failure(QStringLiteral("no QuickTime writer"));
        if (Status opened = openEncoder(size); !opened)
            return opened;
        m_stream = avformat_new_stream(m_output, nullptr);
        if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()) < 0)
            return failure(QStringLiteral("no stream"));
        m_stream->time_base = m_encoder->time_base;
        AVDictionary* options = nullptr;
        // Limits the target to plain files: a name that reads as another protocol's address is
        // refused.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const int opened = avio_open2(&m_output->pb, paths::native(m_target).constData(),
                                      AVIO_FLAG_WRITE, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
            return writeError(opened, m_target);
        if (const int written = avformat_write_header(m_output, nullptr); written < 0)
            return writeError(written, m_target);
        return success();
    }

    Status openEncoder(QSize size) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            return failure(QStringLiteral("no H.264 encoder"));
        m_encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext* encoder = m_encoder.get();
        if (!encoder)
            return failure(QStringLiteral("out of memory"));
        encoder->width = size.width();
        encoder->height = size.height();
        encoder->sample_aspect_ratio = {1, 1};
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = {1, framesPerSecond};
        encoder->framerate = {framesPerSecond, 1};
        // A key frame each second, so that a cut anywhere in the movie decodes little.
        encoder->gop_size = framesPerSecond;
        // yuvFrame applies the BT.709 matrix and leaves the picture's tone curve alone, hence the
        // sRGB transfer beside BT.709 primaries. The range matches the limited one it converts to.
        encoder->colorspace = AVCOL_SPC_BT709;
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_IEC61966_2_1;
        encoder->color_range = AVCOL_RANGE_MPEG;
        // QuickTime keeps the H.264 parameter sets in the file's header, so the encoder has to
        // give them apart from the packets. This flag and the options below must be set before the
        // encoder opens.
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
        av_opt_set(encoder->priv_data, "tune", "stillimage", 0);
        av_opt_set_int(encoder->priv_data, "crf", 18, 0);
        if (avcodec_open2(encoder, codec, nullptr) < 0)
            return failure(QStringLiteral("the encoder refused its settings"));
        return success();
    }

    // Sends one frame, or the end when frame is null, and writes the packets that come out;
    // each frame lasts one frame's time, so the movie ends exactly after its last frame.
    Status write(const AVFrame* frame) {
        if (avcodec_send_frame(m_encoder.get(), frame) < 0)
            return failure(QStringLiteral("the encoder failed"));
        const av::Packet packet(av_packet_alloc());
        if (!packet)
            return failure(QStringLiteral("out of memory"));
        // Runs until the encoder wants another frame or, after the null one, has ended. As each
        // call empties it, the next frame finds room.
        for (;;) {
            const int got = avcodec_receive_packet(m_encoder.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return success();
            if (got < 0)
                return failure(QStringLiteral("the encoder failed"));
            // One tick of the encoder's time base, a thirtieth of a second, so it is set before
            // the rescaling.
            if (packet->duration == 0)
                packet->duration = 1;
            // The muxer may change the stream's time base when it writes the header. If that is
            // 1/15360, frame 30 moves from tick 30 to 15360 and a duration of 1 becomes 512.
            av_packet_rescale_ts(packet.get(), m_encoder->time_base, m_stream->time_base);
            packet->stream_index = m_stream->index;
            // Must come before the write, which takes over the packet's data and leaves the packet
            // blank.
            m_digest.add(*m_output, *m_stream, *packet);
            if (const int written = av_interleaved_write_frame(m_output, packet.get()); written < 0)
                return writeError(written, m_target);
        }
    }

    // References to the caller's objects, which must outlive the encoding.
    const QString& m_target;
    PacketDigest& m_digest;
    AVFormatContext* m_output = nullptr;
    av::Codec m_encoder;
    AVStream* m_stream = nullptr;
};

} // namespace

Status encodeStill(const QImage& picture, double seconds, const QString& target,
                   PacketDigest& digest) {
    // Asked before the first FFmpeg call, the one that sets the log level included.
    if (const QString missing = av::loadFailure(
            {av::Library::util, av::Library::codec, av::Library::format, av::Library::scale});
        !missing.isEmpty())
        return Error::media(missing);
    // The application keeps no log; without this the encoder reports on stderr.
    static std::once_flag quiet;
    // The level holds for the whole process, so it also quiets FFmpeg's default log for its other
    // users.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    return StillEncoding(target, digest).run(picture, seconds);
}

} // namespace encoder
