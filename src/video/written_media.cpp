#include "video/written_media.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "video/clip_exporter_failure.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace writtenmedia {
namespace {

// A stream that gives no frame from this many of its first packets doesn't play.
constexpr int packetsToFirstFrame = 64;
// Where a stream starts to show is the earliest time among this many of its first packets that
// show: more than frames are ever decoded ahead of their time.
constexpr int packetsToStart = 24;
// A stream none of whose packets this far into it show doesn't play: more than the longest
// lead-in an edit list hides, a group of pictures.
constexpr int packetsToShown = 1200;
// The end of a stream is looked for from this far before where it should end.
constexpr double endLeadIn = 1.0;
// What the rounding of times to a file's time base may add to a frame.
constexpr double rounding = 0.002;
// The frame of a file without a known frame rate.
constexpr double defaultFrame = 1.0 / 30;

using av::Codec;
using av::Frame;
using av::Packet;

enum class Kind { picture, sound };

// One stream of the written file being checked.
struct Checked {
    Kind kind = Kind::picture;
    double length = 0;
    AVStream* stream = nullptr;
    Codec decoder;
    int packets = 0;
    bool decoded = false;
    bool broken = false;
    // The earliest time among the first packets that show, and how many of them were seen.
    std::optional<int64_t> earliest;
    int shown = 0;
};

Error failed(const QString& detail) {
    return Error::media(
        ClipExporter::Failure{ClipExporter::Failure::Kind::failed, detail}.message());
}

QString quoted(const QString& name) {
    return QStringLiteral("\u201c%1\u201d").arg(name);
}

QString unreadable(const QString& made) {
    return QCoreApplication::translate("ClipExporter",
                                       "%1 was written but can\u2019t be read back.")
        .arg(quoted(made));
}

QString missing(Kind kind, const QString& made) {
    const QString text =
        kind == Kind::picture
            ? QCoreApplication::translate("ClipExporter", "%1 was written without its picture.")
            : QCoreApplication::translate("ClipExporter", "%1 was written without its sound.");
    return text.arg(quoted(made));
}

QString unplayable(Kind kind, const QString& made) {
    const QString text =
        kind == Kind::picture
            ? QCoreApplication::translate(
                  "ClipExporter", "%1 was written with a picture that can\u2019t be played.")
            : QCoreApplication::translate("ClipExporter",
                                          "%1 was written with sound that can\u2019t be played.");
    return text.arg(quoted(made));
}

QString wrongLength(Kind kind, const QString& made, double got, double asked) {
    const QString text =
        kind == Kind::picture
            ? QCoreApplication::translate("ClipExporter",
                                          "%1 came out with %2 s of picture instead of %3 s.")
            : QCoreApplication::translate("ClipExporter",
                                          "%1 came out with %2 s of sound instead of %3 s.");
    return text.arg(quoted(made), QString::number(got, 'f', 2), QString::number(asked, 'f', 2));
}

double seconds(int64_t ticks, AVRational base) {
    return double(ticks) * av_q2d(base);
}

// Where the stream starts to show, in seconds, once its first packets were read.
double startOf(const Checked& checked) {
    return seconds(*checked.earliest, checked.stream->time_base);
}

int pictureStream(AVFormatContext* format) {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0 || (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return -1;
    return index;
}

int soundStream(AVFormatContext* format) {
    return av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

// How much of the range the stream holds, from the range's start.
double heldOf(const AVStream* stream, const TimeRange& range) {
    double end = range.end;
    if (stream->duration > 0) {
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        end = std::min(end, seconds(start + stream->duration, stream->time_base));
    }
    return end - range.start;
}

// One frame of the picture, which every stream is allowed to be off by.
double pictureFrame(AVFormatContext* format) {
    const int index = pictureStream(format);
    if (index < 0)
        return defaultFrame;
    const AVRational rate = av_guess_frame_rate(format, format->streams[index], nullptr);
    return rate.num > 0 && rate.den > 0 ? 1 / av_q2d(rate) : defaultFrame;
}

// How long one coded frame of the stream lasts, in its time base; 0 when the stream doesn't say.
int64_t codedFrame(AVFormatContext* format, AVStream* stream) {
    const AVCodecParameters* codec = stream->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO)
        return codec->frame_size > 0 && codec->sample_rate > 0
                   ? av_rescale_q(codec->frame_size, {1, codec->sample_rate}, stream->time_base)
                   : 0;
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    return rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream->time_base) : 0;
}

Status openDecoder(Checked& checked, const QString& made) {
    const AVCodecParameters* codec = checked.stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(codec->codec_id);
    checked.decoder.reset(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!checked.decoder || avcodec_parameters_to_context(checked.decoder.get(), codec) < 0)
        return failed(unplayable(checked.kind, made));
    checked.decoder->pkt_timebase = checked.stream->time_base;
    // One thread gives the first frame from the fewest packets.
    checked.decoder->thread_count = 1;
    if (avcodec_open2(checked.decoder.get(), decoder, nullptr) < 0)
        return failed(unplayable(checked.kind, made));
    return success();
}

// Takes what the decoder has ready, until its first frame.
void receive(Checked& checked, AVFrame* frame) {
    while (!checked.decoded && !checked.broken) {
        const int got = avcodec_receive_frame(checked.decoder.get(), frame);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return;
        checked.broken = got < 0;
        checked.decoded = got >= 0;
        av_frame_unref(frame);
    }
}

bool decoding(const Checked& checked) {
    return !checked.decoded && !checked.broken && checked.packets < packetsToFirstFrame;
}

bool waiting(const Checked& checked) {
    return decoding(checked) ||
           (!checked.broken && checked.shown < packetsToStart && checked.packets < packetsToShown);
}

// Gives the decoder the packet, hidden or not: the file's first packets must decode, a lead-in
// that an edit list hides included, without decoding a whole group of pictures to the first
// frame shown.
void decode(Checked& checked, AVPacket* packet, AVFrame* frame) {
    packet->flags &= ~AV_PKT_FLAG_DISCARD;
    const int sent = avcodec_send_packet(checked.decoder.get(), packet);
    checked.broken = sent < 0 && sent != AVERROR(EAGAIN);
    receive(checked, frame);
}

// Reads each stream from the file's start: until its first packets give a frame, and until it
// has seen enough of the packets that show to know where it starts.
void readFirstPackets(AVFormatContext* format, std::vector<Checked>& streams) {
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    while (std::ranges::any_of(streams, waiting) && av_read_frame(format, packet.get()) >= 0) {
        for (Checked& checked : streams) {
            if (packet->stream_index != checked.stream->index || !waiting(checked))
                continue;
            ++checked.packets;
            if (packet->pts != AV_NOPTS_VALUE && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
                checked.earliest = std::min(checked.earliest.value_or(packet->pts), packet->pts);
                ++checked.shown;
            }
            if (decoding(checked))
                decode(checked, packet.get(), frame.get());
        }
        av_packet_unref(packet.get());
    }
    for (Checked& checked : streams) {
        if (checked.decoded || checked.broken)
            continue;
        avcodec_send_packet(checked.decoder.get(), nullptr);
        receive(checked, frame.get());
    }
}

// Where the stream's last frame stops showing, read from a little before where it should end.
std::optional<double> endOf(AVFormatContext* format, const Checked& checked) {
    AVStream* stream = checked.stream;
    const AVRational base = stream->time_base;
    const double from = std::max(0.0, startOf(checked) + checked.length - endLeadIn);
    if (av_seek_frame(format, stream->index, std::llround(from / av_q2d(base)),
                      AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream->index, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return std::nullopt;
    const int64_t frame = codedFrame(format, stream);
    std::optional<int64_t> end;
    const Packet packet(av_packet_alloc());
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == stream->index && packet->pts != AV_NOPTS_VALUE &&
            !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            const int64_t shown = packet->pts + (packet->duration > 0 ? packet->duration : frame);
            end = std::max(end.value_or(shown), shown);
        }
        av_packet_unref(packet.get());
    }
    if (!end)
        return std::nullopt;
    return seconds(*end, base);
}

// Off by no more than a frame of the picture, or of the stream's own coded frames.
double allowance(AVFormatContext* format, AVStream* stream) {
    return std::max(pictureFrame(format), seconds(codedFrame(format, stream), stream->time_base)) +
           rounding;
}

} // namespace

Expected cutOf(const MediaFile& source, const TimeRange& range) {
    AVFormatContext* format = source.format();
    const auto held = [&](int index) -> std::optional<double> {
        if (index < 0)
            return std::nullopt;
        const double length = heldOf(format->streams[index], range);
        return length > 0 ? std::optional(length) : std::nullopt;
    };
    return {held(pictureStream(format)), held(soundStream(format))};
}

Status verify(const QString& path, const Expected& expected, const QString& made) {
    Result<MediaFile> file = MediaFile::open(path, MediaFile::Probe::header);
    if (!file)
        return failed(unreadable(made));
    AVFormatContext* format = file->format();
    std::vector<Checked> streams;
    using Wanted = std::pair<Kind, std::optional<double>>;
    for (const auto& [kind, length] :
         {Wanted{Kind::picture, expected.picture}, Wanted{Kind::sound, expected.sound}}) {
        if (!length)
            continue;
        const int index = kind == Kind::picture ? pictureStream(format) : soundStream(format);
        if (index < 0)
            return failed(missing(kind, made));
        Checked& checked = streams.emplace_back();
        checked.kind = kind;
        checked.length = *length;
        checked.stream = format->streams[index];
        if (Status opened = openDecoder(checked, made); !opened)
            return opened;
    }
    if (streams.empty())
        return success();
    readFirstPackets(format, streams);
    for (const Checked& checked : streams) {
        if (!checked.decoded || !checked.earliest)
            return failed(unplayable(checked.kind, made));
    }
    // Lengths count from where the file starts to show: a stream that starts a little late, as
    // a camera's sound may, still lasts to the end.
    const double start = std::ranges::min(streams | std::views::transform(startOf));
    for (const Checked& checked : streams) {
        const std::optional<double> end = endOf(format, checked);
        const double got = end ? *end - start : 0;
        if (std::abs(got - checked.length) > allowance(format, checked.stream))
            return failed(wrongLength(checked.kind, made, got, checked.length));
    }
    return success();
}

} // namespace writtenmedia
