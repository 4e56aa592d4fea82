#include "video/written_media.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/only_stream.h"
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
#include <libavutil/intreadwrite.h>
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
// The end of a stream is looked for from this far before where it should end: more than a
// frame is ever decoded ahead of where it shows.
constexpr double endLeadIn = 1.0;

using av::Codec;
using av::Frame;
using av::Packet;

enum class Kind { picture, sound };

// One stream of the written file being checked.
struct Checked {
    Kind kind = Kind::picture;
    heldmedia::Reach reach;
    AVStream* stream = nullptr;
    Codec decoder;
    int packets = 0;
    // Packets read that show.
    int shown = 0;
    bool decoded = false;
    bool broken = false;
    // Packets that only an edit list keeps from showing.
    int hidden = 0;
    // Where the packets that show start and stop showing, in seconds.
    std::optional<double> earliest;
    std::optional<double> latest;
};

Error failed(const QString& detail) {
    return ClipExporter::Failure{ClipExporter::Failure::Kind::failed, detail}.error();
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

QString hiddenFrames(const QString& made) {
    return QCoreApplication::translate("ClipExporter",
                                       "%1 holds frames that some players show and others hide.")
        .arg(quoted(made));
}

double seconds(int64_t ticks, AVRational base) {
    return double(ticks) * av_q2d(base);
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

// Gives the decoder the packet, hidden or not, as a player that ignores edit lists does: the
// file's first packets must decode, whatever an edit list says of them.
void decode(Checked& checked, AVPacket* packet, AVFrame* frame) {
    packet->flags &= ~AV_PKT_FLAG_DISCARD;
    const int sent = avcodec_send_packet(checked.decoder.get(), packet);
    checked.broken = sent < 0 && sent != AVERROR(EAGAIN);
    receive(checked, frame);
}

// The samples a reader trims from a sound packet's start and end, in seconds.
std::pair<double, double> trimmed(const AVPacket& packet, const AVStream* stream) {
    size_t size = 0;
    const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    const int rate = stream->codecpar->sample_rate;
    if (!skip || size < 8 || rate <= 0)
        return {0, 0};
    return {double(AV_RL32(skip)) / rate, double(AV_RL32(skip + 4)) / rate};
}

// Where the packet starts and stops showing, as readers trim it.
void note(Checked& checked, const AVPacket& packet, int64_t frame) {
    if (packet.pts == AV_NOPTS_VALUE || (packet.flags & AV_PKT_FLAG_DISCARD))
        return;
    ++checked.shown;
    const AVRational base = checked.stream->time_base;
    const auto [head, tail] =
        checked.kind == Kind::sound ? trimmed(packet, checked.stream) : std::pair<double, double>{};
    const double start = seconds(packet.pts, base) + head;
    const double end =
        seconds(packet.pts + (packet.duration > 0 ? packet.duration : frame), base) - tail;
    checked.earliest = std::min(checked.earliest.value_or(start), start);
    checked.latest = std::max(checked.latest.value_or(end), end);
}

// The stream's packets that only an edit list keeps from showing, counted in its index where
// the demuxer lists every packet there, as MP4's does from its sample tables: none of their data
// is read. None when the index holds fewer packets than the stream.
std::optional<int> hiddenInIndex(AVStream* stream) {
    const int count = avformat_index_get_entries_count(stream);
    if (count == 0 || count != stream->nb_frames)
        return std::nullopt;
    int hidden = 0;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        hidden += entry && (entry->flags & AVINDEX_DISCARD_FRAME) ? 1 : 0;
    }
    return hidden;
}

// Still reading the stream's first packets: until they give a frame, and until enough of those
// that show tell where it starts.
bool starting(const Checked& checked) {
    return decoding(checked) ||
           (!checked.broken && checked.shown < packetsToStart && checked.packets < packetsToShown);
}

// Reads the file from its start: each stream's first packets until they give a frame, and where
// each stream starts and stops showing among the packets read. Reads every packet when whole,
// else only the streams' first ones; hidden packets are counted when whole.
void readPackets(AVFormatContext* format, std::vector<Checked>& streams, bool whole) {
    std::vector<int64_t> frames;
    for (const Checked& checked : streams)
        frames.push_back(codedFrame(format, checked.stream));
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    while ((whole || std::ranges::any_of(streams, starting)) &&
           av_read_frame(format, packet.get()) >= 0) {
        for (size_t i = 0; i < streams.size(); ++i) {
            Checked& checked = streams[i];
            if (packet->stream_index != checked.stream->index)
                continue;
            ++checked.packets;
            if (whole && (packet->flags & AV_PKT_FLAG_DISCARD))
                ++checked.hidden;
            note(checked, *packet, frames[i]);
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

// Where the stream stops showing, read from a little before where it should end, counted from
// the file's start, to the file's end.
void readEnd(AVFormatContext* format, Checked& checked, double start) {
    AVStream* stream = checked.stream;
    const av::OnlyStream only(format, stream->index);
    const double from = std::max(0.0, start + checked.reach.seconds - endLeadIn);
    if (av_seek_frame(format, stream->index, std::llround(from / av_q2d(stream->time_base)),
                      AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream->index, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return;
    const int64_t frame = codedFrame(format, stream);
    const Packet packet(av_packet_alloc());
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == stream->index)
            note(checked, *packet, frame);
        av_packet_unref(packet.get());
    }
}

} // namespace

Expected of(const MediaFile& source, const QList<TimeRange>& stretches, bool withSound) {
    QList<std::optional<heldmedia::Span>> pictures, sounds;
    for (const TimeRange& stretch : stretches) {
        const heldmedia::Held held = heldmedia::of(source, stretch);
        pictures.append(held.picture);
        sounds.append(held.sound);
    }
    Expected expected{heldmedia::reach(stretches, pictures), std::nullopt};
    if (withSound)
        expected.sound = heldmedia::reach(stretches, sounds);
    return expected;
}

Status verify(const QString& path, const Expected& expected, const QString& made) {
    Result<MediaFile> file = MediaFile::open(path, MediaFile::Probe::header);
    if (!file)
        return failed(unreadable(made));
    AVFormatContext* format = file->format();
    std::vector<Checked> streams;
    using Wanted = std::pair<Kind, std::optional<heldmedia::Reach>>;
    for (const auto& [kind, reach] :
         {Wanted{Kind::picture, expected.picture}, Wanted{Kind::sound, expected.sound}}) {
        if (!reach)
            continue;
        const int index = kind == Kind::picture ? pictureStream(format) : soundStream(format);
        if (index < 0)
            return failed(missing(kind, made));
        Checked& checked = streams.emplace_back();
        checked.kind = kind;
        checked.reach = *reach;
        checked.stream = format->streams[index];
        if (Status opened = openDecoder(checked, made); !opened)
            return opened;
    }
    if (streams.empty())
        return success();
    // Where the index lists every picture packet, the hidden ones are counted there, and only
    // each stream's first and last packets are read, not all of the file.
    bool whole = false;
    for (Checked& checked : streams) {
        if (checked.kind != Kind::picture)
            continue;
        const std::optional<int> hidden = hiddenInIndex(checked.stream);
        checked.hidden = hidden.value_or(0);
        whole = !hidden;
    }
    readPackets(format, streams, whole);
    for (const Checked& checked : streams) {
        if (!checked.decoded || !checked.earliest)
            return failed(unplayable(checked.kind, made));
        // Only the sound's priming may be hidden, which every reader trims alike.
        if (checked.kind == Kind::picture && checked.hidden > 0)
            return failed(hiddenFrames(made));
    }
    // Lengths count from where the file starts to show: a stream that starts a little late, as
    // a camera's sound may, still lasts to the end.
    const double start = std::ranges::min(
        streams | std::views::transform([](const Checked& checked) { return *checked.earliest; }));
    for (Checked& checked : streams) {
        if (!whole)
            readEnd(format, checked, start);
    }
    for (const Checked& checked : streams) {
        const double got = *checked.latest - start;
        if (std::abs(got - checked.reach.seconds) > checked.reach.allowance)
            return failed(wrongLength(checked.kind, made, got, checked.reach.seconds));
    }
    return success();
}

} // namespace writtenmedia
