#include "video/written_media.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/only_stream.h"
#include "media/packet_times.h"
#include "media/picture_stream.h"
#include "media/sound_drift.h"
#include "media/sound_stream.h"
#include "media/stream_decoder.h"
#include "platform/paths.h"
#include "video/clip_exporter_failure.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <ranges>
#include <string_view>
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
// The end of a stream is looked for from this far before where it should end: more than a
// frame is ever decoded ahead of where it shows.
constexpr double endLeadIn = 1.0;
// The last frame of a stream is decoded from its last keyframe, from where at least this many
// packets are left: some sound decoders give nothing for their first packet.
constexpr size_t tailPackets = 4;
// The last group of pictures is decoded on a thread for each this many of its packets, up to one
// for each core: each thread decodes a frame at a time, and starting one costs less than a frame.
constexpr int packetsPerEndThread = 4;
// A stretch's sound is measured this far past its end, which a quick clip may take in, and each
// join may round its times by this much, as a container's millisecond clock does.
constexpr double driftPastEnd = 1.0;
constexpr double driftRounding = 0.002;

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

QString unreadable(const QString& made) {
    return QCoreApplication::translate("ClipExporter",
                                       "%1 was written but can\u2019t be read back.")
        .arg(paths::quotedName(made));
}

QString changed(const QString& made) {
    return QCoreApplication::translate(
               "ClipExporter", "%1 was written but doesn\u2019t read back as it was written.")
        .arg(paths::quotedName(made));
}

QString missing(Kind kind, const QString& made) {
    const QString text =
        kind == Kind::picture
            ? QCoreApplication::translate("ClipExporter", "%1 was written without its picture.")
            : QCoreApplication::translate("ClipExporter", "%1 was written without its sound.");
    return text.arg(paths::quotedName(made));
}

QString unplayable(Kind kind, const QString& made) {
    const QString text =
        kind == Kind::picture
            ? QCoreApplication::translate(
                  "ClipExporter", "%1 was written with a picture that can\u2019t be played.")
            : QCoreApplication::translate("ClipExporter",
                                          "%1 was written with sound that can\u2019t be played.");
    return text.arg(paths::quotedName(made));
}

QString wrongLength(Kind kind, const QString& made, double got, double asked) {
    const QString text =
        kind == Kind::picture
            ? QCoreApplication::translate("ClipExporter",
                                          "%1 came out with %2 s of picture instead of %3 s.")
            : QCoreApplication::translate("ClipExporter",
                                          "%1 came out with %2 s of sound instead of %3 s.");
    return text.arg(paths::quotedName(made), QString::number(got, 'f', 2),
                    QString::number(asked, 'f', 2));
}

QString outOfStep(const QString& made) {
    return QCoreApplication::translate("ClipExporter",
                                       "%1 was written with sound that plays out of step.")
        .arg(paths::quotedName(made));
}

QString hiddenFrames(const QString& made) {
    return QCoreApplication::translate("ClipExporter",
                                       "%1 holds frames that some players show and others hide.")
        .arg(paths::quotedName(made));
}

using av::seconds;

// How long one coded frame of the stream lasts, in its time base; 0 when the stream doesn't say.
int64_t codedFrame(AVFormatContext* format, AVStream* stream) {
    return av::ticks(av::frameLength(format, stream).value_or(0), stream->time_base);
}

// A decoder of the stream with that many threads: one gives the first frame from the fewest
// packets.
Codec openDecoder(const AVStream* stream, int threads) {
    const AVCodecParameters* codec = stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(codec->codec_id);
    Codec opened(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!opened || avcodec_parameters_to_context(opened.get(), codec) < 0)
        return nullptr;
    opened->pkt_timebase = stream->time_base;
    opened->thread_count = threads;
    if (avcodec_open2(opened.get(), decoder, nullptr) < 0)
        return nullptr;
    return opened;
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

// Where the packet starts and stops showing, as readers trim it.
void note(Checked& checked, const AVPacket& packet, int64_t frame) {
    if (packet.flags & AV_PKT_FLAG_DISCARD)
        ++checked.hidden;
    if (packet.pts == AV_NOPTS_VALUE || (packet.flags & AV_PKT_FLAG_DISCARD))
        return;
    ++checked.shown;
    const av::Shown shown =
        av::shown(packet, *checked.stream, seconds(frame, checked.stream->time_base));
    checked.earliest = std::min(checked.earliest.value_or(shown.start), shown.start);
    checked.latest = std::max(checked.latest.value_or(shown.end), shown.end);
}

// Still reading the stream's first packets: until they give a frame, and until enough of those
// that show tell where it starts.
bool starting(const Checked& checked) {
    return decoding(checked) ||
           (!checked.broken && checked.shown < packetsToStart && checked.packets < packetsToShown);
}

// Reads the file from its start: each checked stream's first packets until they give a frame,
// and where each starts and stops showing among the packets read. With a digest, reads every
// packet into it, else only the streams' first ones.
void readPackets(AVFormatContext* format, std::vector<Checked>& streams, PacketDigest* digest) {
    std::vector<int64_t> frames;
    for (const Checked& checked : streams)
        frames.push_back(codedFrame(format, checked.stream));
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    while ((digest || std::ranges::any_of(streams, starting)) &&
           av_read_frame(format, packet.get()) >= 0) {
        if (digest)
            digest->add(*format, *format->streams[packet->stream_index], *packet);
        for (size_t i = 0; i < streams.size(); ++i) {
            Checked& checked = streams[i];
            if (packet->stream_index != checked.stream->index)
                continue;
            ++checked.packets;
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

// The stream's packets that only an edit list keeps from showing, as its index lists them.
int hiddenInIndex(AVStream* stream) {
    int hidden = 0;
    for (int i = 0; i < avformat_index_get_entries_count(stream); ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        hidden += entry && (entry->flags & AVINDEX_DISCARD_FRAME) ? 1 : 0;
    }
    return hidden;
}

// Where the stream stops showing, read from a little before where it should end, counted from
// the file's start, to the file's end.
void readEnd(AVFormatContext* format, Checked& checked, double start) {
    AVStream* stream = checked.stream;
    const av::OnlyStream only(format, stream->index);
    const double from = std::max(0.0, start + checked.reach.seconds - endLeadIn);
    if (av_seek_frame(format, stream->index, av::ticks(from, stream->time_base),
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

// MPEG-4's index lists every packet the demuxer gives, where it lies in the file: all of them are
// read from there at once, and only the first and last of each stream through the demuxer.
bool indexed(const AVFormatContext* format) {
    if (!std::string_view(format->iformat->name).starts_with("mov,"))
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (!(format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            avformat_index_get_entries_count(format->streams[i]) == 0)
            return false;
    }
    return true;
}

// The stream's packets from its last keyframe, or from a keyframe a second or more before its
// end where that leaves too few, or from its start.
std::vector<Packet> lastPackets(AVFormatContext* format, AVStream* stream) {
    const av::OnlyStream only(format, stream->index);
    const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    const int64_t end = format->duration > 0 ? av_rescale_q(start + format->duration,
                                                            AV_TIME_BASE_Q, stream->time_base)
                                             : INT64_MAX / 2;
    const int64_t second = av_rescale_q(1, {1, 1}, stream->time_base);
    std::vector<Packet> packets;
    for (const int64_t from : {end, end - second, int64_t(0)}) {
        packets.clear();
        if (av_seek_frame(format, stream->index, from, AVSEEK_FLAG_BACKWARD) < 0)
            continue;
        Packet packet(av_packet_alloc());
        while (av_read_frame(format, packet.get()) >= 0) {
            if (packet->stream_index == stream->index)
                packets.push_back(std::exchange(packet, Packet(av_packet_alloc())));
            else
                av_packet_unref(packet.get());
        }
        if (packets.size() >= tailPackets)
            break;
    }
    return packets;
}

// The stream's last packets give a frame once the last of them is in.
bool lastFrameDecodes(AVFormatContext* format, AVStream* stream) {
    const std::vector<Packet> packets = lastPackets(format, stream);
    const int threads =
        std::clamp(int(packets.size()) / packetsPerEndThread, 1, QThread::idealThreadCount());
    const Codec decoder = openDecoder(stream, threads);
    // The frame needn't look right, only decode: its edges are left as they are.
    if (decoder)
        decoder->skip_loop_filter = AVDISCARD_ALL;
    if (!decoder || packets.empty())
        return false;
    const bool picture = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const Frame frame(av_frame_alloc());
    bool decoded = false;
    for (const Packet& packet : packets) {
        packet->flags &= ~AV_PKT_FLAG_DISCARD;
        const bool last = &packet == &packets.back();
        // Of a picture, only the frames the last one is decoded from are needed.
        if (picture)
            decoder->skip_frame = last ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
        if (avcodec_send_packet(decoder.get(), packet.get()) < 0 && last)
            return false;
        const av::Drained ready = av::drain(*decoder, *frame);
        decoded = decoded || (last && ready.framed);
        if (last && ready.answer != AVERROR(EAGAIN) && ready.answer != AVERROR_EOF)
            return false;
    }
    const av::Drained held = av::finish(*decoder, *frame);
    return (decoded || held.framed) && held.answer == AVERROR_EOF;
}

// Whether the stream's last frame is known to decode without the file's being decoded: the
// picture's, where the writer decoded the very packets the file must read back with.
std::shared_future<bool> knownEnd(const Checked& checked, const Expected& expected) {
    if (checked.kind == Kind::picture && expected.packets)
        return expected.pictureEndDecodes;
    return {};
}

// Whether the last frame of each of the streams decodes, in the file opened anew where one isn't
// known: on a thread of its own while the whole file is read.
std::future<std::vector<bool>> lastFramesDecode(const QString& path,
                                                const std::vector<Checked>& checked,
                                                const Expected& expected) {
    std::vector<std::pair<int, std::shared_future<bool>>> streams;
    for (const Checked& stream : checked)
        streams.emplace_back(stream.stream->index, knownEnd(stream, expected));
    return std::async(std::launch::async, [path, streams] {
        std::vector<bool> decoded(streams.size(), false);
        std::optional<Result<MediaFile>> file;
        for (size_t i = 0; i < streams.size(); ++i) {
            const auto& [index, known] = streams[i];
            if (known.valid()) {
                decoded[i] = known.get();
                continue;
            }
            if (!file)
                file.emplace(MediaFile::open(path, MediaFile::Probe::header));
            if (*file)
                decoded[i] = lastFrameDecodes((**file).format(), (**file).format()->streams[index]);
        }
        return decoded;
    });
}

// Each stream written reads back with its packets (see StreamDigest::readAs); a stream that the
// file holds more of, as a container may add one of its own, counts only as far as written.
Status readsAsWritten(const QList<StreamDigest>& written, const QList<StreamDigest>& read,
                      const QString& made) {
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (!written[i].readAs(read.value(i)))
            return failed(changed(made));
    }
    return success();
}

// The streams expected of the file, each with a decoder; failure where one is missing or can't
// be decoded.
Result<std::vector<Checked>> checkedStreams(AVFormatContext* format, const Expected& expected,
                                            const QString& made) {
    std::vector<Checked> streams;
    using Wanted = std::pair<Kind, std::optional<heldmedia::Reach>>;
    for (const auto& [kind, reach] :
         {Wanted{Kind::picture, expected.picture}, Wanted{Kind::sound, expected.sound}}) {
        if (!reach)
            continue;
        const int index =
            kind == Kind::picture ? av::pictureStream(format) : av::soundStream(format);
        if (index < 0)
            return failed(missing(kind, made));
        Checked& checked = streams.emplace_back();
        checked.kind = kind;
        checked.reach = *reach;
        checked.stream = format->streams[index];
        checked.decoder = openDecoder(checked.stream, 1);
        if (!checked.decoder)
            return failed(unplayable(checked.kind, made));
    }
    return streams;
}

// Reads the file: the digest of every packet, from the index where it lists them all, and the
// checked streams' first packets and where they start and stop showing.
QList<StreamDigest> readAll(const MediaFile& file, std::vector<Checked>& streams, bool fromIndex) {
    AVFormatContext* format = file.format();
    PacketDigest digest;
    if (fromIndex) {
        for (unsigned i = 0; i < format->nb_streams; ++i)
            digest.addIndexed(file.descriptor(), *format, *format->streams[i]);
    }
    readPackets(format, streams, fromIndex ? nullptr : &digest);
    for (Checked& checked : streams) {
        if (fromIndex)
            checked.hidden = hiddenInIndex(checked.stream);
    }
    return digest.streams();
}

// Each stream's first and last frames decode, and none of the picture's packets is hidden.
Status playable(const std::vector<Checked>& streams, const std::vector<bool>& endsDecode,
                const QString& made) {
    for (size_t i = 0; i < streams.size(); ++i) {
        const Checked& checked = streams[i];
        if (!checked.decoded || !checked.earliest || !endsDecode[i])
            return failed(unplayable(checked.kind, made));
        // Only the sound's priming may be hidden, which every reader trims alike.
        if (checked.kind == Kind::picture && checked.hidden > 0)
            return failed(hiddenFrames(made));
    }
    return success();
}

// Each stream reaches as far as expected, counted from where the file's timeline starts, or from
// where it starts to show when that is sooner: a stream that starts a little late, as a camera's
// sound may, still lasts to the end, and one that a clip holds back from the start, as the
// source did, shows that late.
Status reachAsExpected(const MediaFile& file, std::vector<Checked>& streams, bool fromIndex,
                       const QString& made) {
    if (streams.empty())
        return success();
    const double earliest = std::ranges::min(
        streams | std::views::transform([](const Checked& checked) { return *checked.earliest; }));
    const double start = std::min(file.timelineStart().value_or(earliest), earliest);
    for (Checked& checked : streams) {
        if (fromIndex)
            readEnd(file.format(), checked, start);
    }
    for (const Checked& checked : streams) {
        const double got = *checked.latest - start;
        const heldmedia::Reach& reach = checked.reach;
        if (got < reach.seconds - reach.allowance ||
            got > reach.seconds + reach.allowance + reach.beyond)
            return failed(wrongLength(checked.kind, made, got, reach.seconds));
    }
    return success();
}

// How far the source's main sound drifts over the stretches, each measured on its own.
std::optional<double> driftOf(const MediaFile& source, const QList<TimeRange>& stretches) {
    AVFormatContext* format = source.format();
    const int index = av::soundStream(format);
    if (index < 0)
        return std::nullopt;
    double drift = 0;
    for (const TimeRange& stretch : stretches) {
        const std::optional<double> own = sounddrift::within(
            format, format->streams[index], TimeRange{stretch.start, stretch.end + driftPastEnd});
        if (!own)
            return std::nullopt;
        drift += *own + driftRounding;
    }
    return drift;
}

// The file's sound drifts no further than expected.
bool inStep(AVFormatContext* format, const Checked& sound, const Expected& expected) {
    if (!expected.soundDrift)
        return true;
    const std::optional<double> drift = sounddrift::within(format, sound.stream);
    return !drift || *drift <= *expected.soundDrift;
}

// The written sound plays in step with its timestamps, as far as the source's did.
Status soundInStep(AVFormatContext* format, const std::vector<Checked>& streams,
                   const Expected& expected, const QString& made) {
    for (const Checked& checked : streams) {
        if (checked.kind == Kind::sound && !inStep(format, checked, expected))
            return failed(outOfStep(made));
    }
    return success();
}

} // namespace

Expected of(const MediaFile& source, const QList<TimeRange>& stretches, bool withSound) {
    QList<std::optional<heldmedia::Span>> pictures, sounds;
    for (const TimeRange& stretch : stretches) {
        const heldmedia::Held held = heldmedia::of(source, stretch);
        pictures.append(held.picture);
        sounds.append(held.sound);
    }
    Expected expected{heldmedia::reach(stretches, pictures), std::nullopt, std::nullopt};
    if (withSound)
        expected.sound = heldmedia::reach(stretches, sounds);
    if (expected.sound)
        expected.soundDrift = driftOf(source, stretches);
    return expected;
}

Expected ofQuickClip(const MediaFile& source, const TimeRange& stretch, int framesPastEnd) {
    const heldmedia::Held held = heldmedia::of(source, stretch);
    Expected expected{heldmedia::reach({stretch}, {held.picture}),
                      heldmedia::reach({stretch}, {held.sound}), std::nullopt};
    const double past = held.picture ? framesPastEnd * held.picture->lastFrame : 0;
    for (std::optional<heldmedia::Reach>* reach : {&expected.picture, &expected.sound}) {
        if (*reach)
            (*reach)->beyond = past;
    }
    return expected;
}

Status verify(const QString& path, const Expected& expected, const QString& made) {
    Result<MediaFile> file = MediaFile::open(path, MediaFile::Probe::header);
    if (!file)
        return failed(unreadable(made));
    Result<std::vector<Checked>> streams = checkedStreams(file->format(), expected, made);
    if (!streams)
        return streams.error();
    if (streams->empty() && !expected.packets)
        return success();
    std::future<std::vector<bool>> ends = lastFramesDecode(path, *streams, expected);
    const bool fromIndex = indexed(file->format());
    const QList<StreamDigest> read = readAll(*file, *streams, fromIndex);
    const std::vector<bool> endsDecode = ends.get();
    if (expected.packets) {
        if (Status same = readsAsWritten(*expected.packets, read, made); !same)
            return same;
    }
    if (Status shown = playable(*streams, endsDecode, made); !shown)
        return shown;
    if (Status step = soundInStep(file->format(), *streams, expected, made); !step)
        return step;
    return reachAsExpected(*file, *streams, fromIndex, made);
}

} // namespace writtenmedia
