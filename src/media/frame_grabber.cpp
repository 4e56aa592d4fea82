#include "media/frame_grabber.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace {

// Thumbnail times are taken on the timescale the rest of the application uses.
constexpr double timescale = 600;

struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// One entry of a display matrix divided by the picture's scale, when it is 0, 1 or -1.
std::optional<int> unitEntry(int32_t value, double scale) {
    const double unit = value / scale;
    const double nearest = std::round(unit);
    if (std::abs(nearest) > 1 || std::abs(unit - nearest) > 1.0 / 1024)
        return std::nullopt;
    return static_cast<int>(nearest);
}

// The stream's display matrix when it is one of the eight quarter turns and mirrors; identity
// when it is absent or anything else. A shear or a stretch would make the picture as large as the
// file asks, whatever the box.
QTransform displayTransform(const AVStream* stream) {
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return {};
    const double scale = std::hypot(matrix[0], matrix[3]);
    if (scale <= 0)
        return {};
    const std::optional<int> a = unitEntry(matrix[0], scale);
    const std::optional<int> b = unitEntry(matrix[1], scale);
    const std::optional<int> c = unitEntry(matrix[3], scale);
    const std::optional<int> d = unitEntry(matrix[4], scale);
    if (!a || !b || !c || !d)
        return {};
    const bool keepsAxes = *a != 0 && *d != 0 && *b == 0 && *c == 0;
    const bool swapsAxes = *a == 0 && *d == 0 && *b != 0 && *c != 0;
    if (!keepsAxes && !swapsAxes)
        return {};
    return QTransform(*a, *b, *c, *d, 0, 0);
}

bool turnsQuarter(const QTransform& transform) {
    return transform.m11() == 0;
}

bool fitsIn(QSize size, QSize box) {
    return size.width() <= box.width() && size.height() <= box.height();
}

QSize fittedInBox(QSize size, QSize box) {
    if (fitsIn(size, box))
        return size;
    const double scale = std::min(static_cast<double>(box.width()) / size.width(),
                                  static_cast<double>(box.height()) / size.height());
    return {std::max(1, static_cast<int>(std::lround(size.width() * scale))),
            std::max(1, static_cast<int>(std::lround(size.height() * scale)))};
}

} // namespace

struct FrameGrabber::State {
    MediaFile file;
    AVStream* stream = nullptr;
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    QTransform display;

    explicit State(MediaFile opened) : file(std::move(opened)) {}

    FramePtr frameAt(int64_t target);
    QImage picture(const AVFrame& frame, QSize box) const;
};

FrameGrabber::FrameGrabber(std::unique_ptr<State> state) : d(std::move(state)) {}
FrameGrabber::FrameGrabber(FrameGrabber&&) noexcept = default;
FrameGrabber& FrameGrabber::operator=(FrameGrabber&&) noexcept = default;
FrameGrabber::~FrameGrabber() = default;

Result<FrameGrabber> FrameGrabber::open(const QString& path) {
    Result<MediaFile> file = MediaFile::open(path);
    if (!file)
        return file.error();
    auto state = std::make_unique<State>(std::move(*file));
    AVFormatContext* format = state->file.format();
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    const Error unreadable = Error::media(QStringLiteral("No readable video in %1.").arg(path));
    if (index < 0 || !decoder || !state->packet)
        return unreadable;
    state->stream = format->streams[index];
    state->codec.reset(avcodec_alloc_context3(decoder));
    if (!state->codec ||
        avcodec_parameters_to_context(state->codec.get(), state->stream->codecpar) < 0 ||
        avcodec_open2(state->codec.get(), decoder, nullptr) < 0)
        return unreadable;
    state->display = displayTransform(state->stream);
    return FrameGrabber(std::move(state));
}

double FrameGrabber::duration() const {
    const AVFormatContext* format = d->file.format();
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return static_cast<double>(format->duration) / AV_TIME_BASE;
    if (d->stream->duration != AV_NOPTS_VALUE && d->stream->duration > 0)
        return static_cast<double>(d->stream->duration) * av_q2d(d->stream->time_base);
    return std::numeric_limits<double>::quiet_NaN();
}

Result<QImage> FrameGrabber::frame(double seconds, QSize box) {
    const int64_t start = d->stream->start_time == AV_NOPTS_VALUE ? 0 : d->stream->start_time;
    const int64_t target =
        start + static_cast<int64_t>(std::llround(seconds / av_q2d(d->stream->time_base)));
    const FramePtr frame = d->frameAt(target);
    const QImage image = frame ? d->picture(*frame, box) : QImage();
    if (image.isNull())
        return Error::media(QStringLiteral("No frame at %1 s.").arg(seconds));
    return image;
}

// The frame on screen at `target`: the last one starting at or before it, or the first one
// after it when none does.
FramePtr FrameGrabber::State::frameAt(int64_t target) {
    AVFormatContext* format = file.format();
    if (av_seek_frame(format, stream->index, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format, stream->index, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec.get());
    FramePtr shown;
    FramePtr decoded(av_frame_alloc());
    bool draining = false;
    while (decoded) {
        const int received = avcodec_receive_frame(codec.get(), decoded.get());
        if (received == 0) {
            const bool after = decoded->best_effort_timestamp != AV_NOPTS_VALUE &&
                               decoded->best_effort_timestamp > target;
            if (after && shown)
                return shown;
            shown = std::move(decoded);
            if (after)
                return shown;
            decoded.reset(av_frame_alloc());
        } else if (received == AVERROR(EAGAIN) && !draining) {
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(codec.get(), nullptr);
            } else {
                if (packet->stream_index == stream->index)
                    avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
            }
        } else {
            break;
        }
    }
    return shown;
}

QImage FrameGrabber::State::picture(const AVFrame& frame, QSize box) const {
    QSize shown(frame.width, frame.height);
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0)
        shown.setWidth(
            static_cast<int>(std::lround(frame.width * av_q2d(frame.sample_aspect_ratio))));
    const bool quarter = turnsQuarter(display);
    if (quarter)
        shown.transpose();
    QSize scaled = fittedInBox(shown, box);
    if (quarter)
        scaled.transpose();
    if (scaled.isEmpty())
        return {};
    QImage image(scaled, QImage::Format_RGB32);
    const std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(
        frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), scaled.width(),
        scaled.height(), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler || image.isNull())
        return {};
    uint8_t* target[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int stride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, target, stride);
    if (display.isIdentity())
        return image;
    // Checked before the turned copy is made, so no matrix can make it larger than asked.
    if (!fitsIn(display.mapRect(image.rect()).size(), box))
        return {};
    return image.transformed(display);
}

std::optional<DecodedPhoto> FrameGrabber::thumbnail(const QString& path, int maxPixels,
                                                    std::stop_token) {
    Result<FrameGrabber> grabber = open(path);
    if (!grabber)
        return std::nullopt;
    const double duration = grabber->duration();
    if (!std::isfinite(duration))
        return std::nullopt;
    const double at = std::round(std::min(duration / 3, 1.0) * timescale) / timescale;
    const Result<QImage> image = grabber->frame(at, QSize(maxPixels, maxPixels));
    if (!image)
        return std::nullopt;
    return DecodedPhoto{*image, image->width(), image->height(), duration};
}
