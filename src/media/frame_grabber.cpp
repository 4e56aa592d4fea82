#include "media/frame_grabber.h"

#include "media/av_handles.h"
#include "media/keyframe_times.h"
#include "media/picture_stream.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Thumbnail times are taken on the timescale the rest of the application uses.
constexpr double timescale = 600;

struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using FramePtr = av::Frame;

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
    av::Codec codec;
    av::Packet packet{av_packet_alloc()};
    QTransform display;
    // Presentation times of the keyframes shown, ascending, on the stream's time base, and the
    // decoding time of the stream's first packet, none when the file has no index.
    std::vector<int64_t> keyframes;
    std::optional<int64_t> firstDecoded;
    // One frame's length on the stream's time base.
    int64_t frameLength = 1;
    // Where decoding stands: the time of the last frame received, none after a seek or the end.
    std::optional<int64_t> position;
    // A frame received past the window asked for, kept for the next, later one.
    FramePtr ahead;
    bool ended = false;

    explicit State(MediaFile opened) : file(std::move(opened)) {}

    void readIndex();
    FramePtr frameNear(int64_t target, int64_t tolerance);
    int64_t seekPoint(int64_t target, int64_t low, int64_t high) const;
    void seekTo(int64_t keyframe);
    FramePtr decodeInto(int64_t target, int64_t low, int64_t high);
    void feed(int64_t low);
    QImage picture(const AVFrame& frame, QSize box) const;
};

FrameGrabber::FrameGrabber(std::unique_ptr<State> state) : d(std::move(state)) {}
FrameGrabber::FrameGrabber(FrameGrabber&&) noexcept = default;
FrameGrabber& FrameGrabber::operator=(FrameGrabber&&) noexcept = default;
FrameGrabber::~FrameGrabber() = default;

Result<FrameGrabber> FrameGrabber::open(const QString& path, Threads threads) {
    Result<MediaFile> file = MediaFile::open(path);
    if (!file)
        return file.error();
    auto state = std::make_unique<State>(std::move(*file));
    AVFormatContext* format = state->file.format();
    const int index = av::pictureStream(format);
    const AVCodec* decoder =
        index < 0 ? nullptr : avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    const Error unreadable = Error::media(QStringLiteral("No readable video in %1.").arg(path));
    if (index < 0 || !decoder || !state->packet)
        return unreadable;
    state->stream = format->streams[index];
    state->codec.reset(avcodec_alloc_context3(decoder));
    if (!state->codec ||
        avcodec_parameters_to_context(state->codec.get(), state->stream->codecpar) < 0)
        return unreadable;
    if (threads == Threads::one)
        state->codec->thread_count = 1;
    if (avcodec_open2(state->codec.get(), decoder, nullptr) < 0)
        return unreadable;
    state->display = displayTransform(state->stream);
    state->readIndex();
    return FrameGrabber(std::move(state));
}

void FrameGrabber::State::readIndex() {
    const AVRational rate = stream->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        frameLength = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream->time_base));
    keyframes = shownKeyframes(file.format(), stream->index);
    if (avformat_index_get_entries_count(stream) > 0)
        firstDecoded = avformat_index_get_entry(stream, 0)->timestamp;
}

double FrameGrabber::duration() const {
    const AVFormatContext* format = d->file.format();
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return static_cast<double>(format->duration) / AV_TIME_BASE;
    if (d->stream->duration != AV_NOPTS_VALUE && d->stream->duration > 0)
        return static_cast<double>(d->stream->duration) * av_q2d(d->stream->time_base);
    return std::numeric_limits<double>::quiet_NaN();
}

// Pictures of a format the decoder only learns from the stream are counted as 8-bit 4:2:0.
qint64 FrameGrabber::pictureBytes() const {
    const AVCodecContext* codec = d->codec.get();
    const int bytes = av_image_get_buffer_size(codec->pix_fmt, codec->width, codec->height, 1);
    return bytes > 0 ? bytes : qint64(codec->width) * codec->height * 3 / 2;
}

Result<QImage> FrameGrabber::frame(double seconds, QSize box) {
    return frame(seconds, box, 0);
}

Result<QImage> FrameGrabber::frame(double seconds, QSize box, double tolerance) {
    const double base = av_q2d(d->stream->time_base);
    // Times count from where the player's timeline starts: a camera's picture may start after
    // its sound, and both may start late.
    const int64_t target =
        static_cast<int64_t>(std::llround((d->file.timelineStart().value_or(0) + seconds) / base));
    const FramePtr frame =
        d->frameNear(target, static_cast<int64_t>(std::llround(std::max(tolerance, 0.0) / base)));
    const QImage image = frame ? d->picture(*frame, box) : QImage();
    if (image.isNull())
        return Error::media(QStringLiteral("No frame at %1 s.").arg(seconds));
    return image;
}

// The frame for the window around target: the first one inside it, or else the one on screen at
// target (the last before the window), or the first after it when none comes before.
FramePtr FrameGrabber::State::frameNear(int64_t target, int64_t tolerance) {
    const int64_t low = target - tolerance;
    const int64_t high = target + tolerance;
    if (ahead && ahead->best_effort_timestamp >= low && ahead->best_effort_timestamp <= high) {
        position = ahead->best_effort_timestamp;
        return std::move(ahead);
    }
    // Decoding on costs less than a seek unless a keyframe lies between here and the window.
    const int64_t keyframe = seekPoint(target, low, high);
    const bool onward = position && !ended && *position <= high &&
                        (keyframe <= *position || *position >= low) &&
                        !(ahead && ahead->best_effort_timestamp > high);
    if (!onward)
        seekTo(keyframe);
    return decodeInto(target, low, high);
}

// Where a seek for the window goes: the keyframe inside it nearest the target, else the last one
// before it, else the stream's first packet, a keyframe that an edit list hides.
int64_t FrameGrabber::State::seekPoint(int64_t target, int64_t low, int64_t high) const {
    if (!firstDecoded)
        return target;
    const auto after = std::lower_bound(keyframes.begin(), keyframes.end(), target);
    std::optional<int64_t> inside;
    if (after != keyframes.end() && *after <= high)
        inside = *after;
    if (after != keyframes.begin() && *(after - 1) >= low &&
        (!inside || target - *(after - 1) <= *inside - target))
        inside = *(after - 1);
    if (inside)
        return *inside;
    const auto upTo = std::upper_bound(keyframes.begin(), keyframes.end(), low);
    return upTo == keyframes.begin() ? *firstDecoded : *(upTo - 1);
}

void FrameGrabber::State::seekTo(int64_t keyframe) {
    AVFormatContext* format = file.format();
    if (av_seek_frame(format, stream->index, keyframe, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format, stream->index, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec.get());
    ahead.reset();
    position.reset();
    ended = false;
}

FramePtr FrameGrabber::State::decodeInto(int64_t target, int64_t low, int64_t high) {
    FramePtr shown = std::move(ahead);
    FramePtr decoded(av_frame_alloc());
    while (decoded) {
        const int received = avcodec_receive_frame(codec.get(), decoded.get());
        if (received == 0) {
            const int64_t at = decoded->best_effort_timestamp;
            position = at;
            if (at == AV_NOPTS_VALUE || (at >= low && at <= high))
                return decoded;
            if (at > high) {
                if (!shown)
                    return decoded;
                ahead = std::move(decoded);
                return shown;
            }
            shown = std::move(decoded);
            decoded.reset(av_frame_alloc());
        } else if (received == AVERROR(EAGAIN) && !ended) {
            feed(low);
        } else {
            break;
        }
    }
    // The end: the last frame still shows at target unless target lies past it.
    ended = true;
    position.reset();
    if (shown && shown->best_effort_timestamp + frameLength + (high - target) < target)
        return nullptr;
    return shown;
}

// Sends the decoder the next packet of the video. Frames no other frame needs are not decoded
// while they lie well before the window: they could never be taken.
void FrameGrabber::State::feed(int64_t low) {
    AVFormatContext* format = file.format();
    const int read = av_read_frame(format, packet.get());
    if (read < 0) {
        ended = true;
        avcodec_send_packet(codec.get(), nullptr);
        return;
    }
    if (packet->stream_index == stream->index) {
        const bool early = packet->pts != AV_NOPTS_VALUE && packet->pts < low - 2 * frameLength;
        codec->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        avcodec_send_packet(codec.get(), packet.get());
    }
    av_packet_unref(packet.get());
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
