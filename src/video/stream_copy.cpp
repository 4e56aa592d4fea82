#include "video/stream_copy.h"

#include "media/media_file.h"
#include "media/packet_digest.h"
#include "media/write_error.h"
#include "video/clip_exporter_failure.h"
#include "video/containers.h"
#include "video/held_media.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

namespace streamcopy {
namespace {

// A keyframe's time this close after a part's start still counts as at the start.
constexpr double startTolerance = 0.001;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

Error unsupported() {
    return Error::media(
        ClipExporter::Failure{ClipExporter::Failure::Kind::unsupported, {}}.message());
}

// Only the fallback to encoding sees this, never the user.
Error inexact() {
    return Error::media(QStringLiteral("The parts don't start on keyframes."));
}

Error failed(const QString& detail) {
    return Error::media(
        ClipExporter::Failure{ClipExporter::Failure::Kind::failed, detail}.message());
}

double seconds(int64_t ticks, AVRational base) {
    return double(ticks) * av_q2d(base);
}

int64_t ticks(double seconds, AVRational base) {
    return std::llround(seconds / av_q2d(base));
}

// One stream copied: where it is read and where it goes.
struct Track {
    int input = -1;
    AVStream* output = nullptr;
    // The last decoding time written, in the input's time base.
    std::optional<int64_t> lastDts;

    explicit operator bool() const { return input >= 0; }
};

// Where a packet shows, in seconds of its stream: a sound packet as readers trim it.
struct Shown {
    double start = 0;
    double end = 0;

    double middle() const { return (start + end) / 2; }
};

struct Keyframe {
    int64_t pts = 0;
    int64_t dts = 0;
    Shown shown;
};

class Copy {
public:
    Copy(const QString& video, bool withSound, const QString& path, const QString& extension,
         Fit fit, PacketDigest& digest)
        : m_video(video), m_withSound(withSound), m_path(path), m_extension(extension), m_fit(fit),
          m_digest(digest) {}
    ~Copy() {
        if (m_output && m_output->pb)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
    }

    Result<QList<TimeRange>> run(const QList<TimeRange>& parts) {
        // The streams read into, as a remux does: a container may need of a codec what only its
        // packets tell (VP9's profile, depth and chroma for MPEG-4's configuration box), and a
        // file whose header lacks it is written, but can't be read.
        Result<MediaFile> opened = MediaFile::open(m_video, MediaFile::Probe::streams);
        if (!opened)
            return opened.error();
        m_input.emplace(std::move(*opened));
        if (Status chosen = chooseStreams(parts); !chosen)
            return chosen.error();
        if (m_fit == Fit::exact && !startsOnKeyframes(parts))
            return inexact();
        if (Status made = openOutput(); !made)
            return made.error();
        QList<TimeRange> taken;
        double cursor = 0;
        for (const TimeRange& part : parts) {
            if (&part != &parts.first())
                endSequence();
            const Result<TimeRange> copied = copyPart(part, cursor, &part == &parts.last());
            if (!copied)
                return copied.error();
            taken.append(*copied);
            cursor += copied->duration();
        }
        if (Status flushed = writeHeldPicture(); !flushed)
            return flushed.error();
        if (const int ended = av_write_trailer(m_output); ended < 0)
            return writeError(ended, m_path);
        // The last of the file leaves its buffer only now, where a full disk still shows.
        if (const int closed = avio_closep(&m_output->pb); closed < 0)
            return writeError(closed, m_path);
        return taken;
    }

private:
    AVFormatContext* input() const { return m_input->format(); }
    AVStream* inputStream(const Track& track) const { return input()->streams[track.input]; }

    // The picture and sound to copy, each only where the parts hold some of it, and the
    // container that takes them.
    Status chooseStreams(const QList<TimeRange>& parts) {
        m_picture.input =
            std::max(av_find_best_stream(input(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0), -1);
        // A cover picture is no video.
        if (m_picture && (inputStream(m_picture)->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_picture.input = -1;
        if (m_withSound)
            m_sound.input =
                std::max(av_find_best_stream(input(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0), -1);
        bool picture = false, sound = false;
        for (const TimeRange& part : parts) {
            const heldmedia::Held held = heldmedia::of(*m_input, part);
            picture = picture || held.picture;
            sound = sound || held.sound;
        }
        if (!picture)
            m_picture.input = -1;
        if (!sound)
            m_sound.input = -1;
        QList<int> codecs;
        for (const Track* track : tracks())
            codecs.append(int(inputStream(*track)->codecpar->codec_id));
        if (codecs.isEmpty())
            return unsupported();
        m_muxer = containers::muxerFor(m_extension, codecs);
        if (m_muxer.isEmpty())
            return unsupported();
        return success();
    }

    Status openOutput() {
        const QByteArray path = QFile::encodeName(m_path);
        if (avformat_alloc_output_context2(&m_output, nullptr, m_muxer.constData(),
                                           path.constData()) < 0)
            return unsupported();
        for (Track* track : tracks()) {
            if (Status added = addStream(*track); !added)
                return added;
        }
        for (unsigned i = 0; i < input()->nb_streams; ++i) {
            const bool copied = int(i) == m_picture.input || int(i) == m_sound.input;
            input()->streams[i]->discard = copied ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        if (const int opened = avio_open(&m_output->pb, path.constData(), AVIO_FLAG_WRITE);
            opened < 0)
            return writeError(opened, m_path);
        // The container turns down what its codec tags alone did not tell.
        if (avformat_write_header(m_output, nullptr) < 0)
            return unsupported();
        return success();
    }

    QList<Track*> tracks() {
        QList<Track*> all;
        for (Track* track : {&m_picture, &m_sound}) {
            if (*track)
                all.append(track);
        }
        return all;
    }

    Status addStream(Track& track) {
        const AVStream* from = inputStream(track);
        track.output = avformat_new_stream(m_output, nullptr);
        if (!track.output || avcodec_parameters_copy(track.output->codecpar, from->codecpar) < 0)
            return failed({});
        // The source's tag stays only where the container knows it for that codec.
        const uint32_t tag = from->codecpar->codec_tag;
        if (!m_output->oformat->codec_tag ||
            av_codec_get_id(m_output->oformat->codec_tag, tag) != from->codecpar->codec_id)
            track.output->codecpar->codec_tag = 0;
        track.output->time_base = from->time_base;
        track.output->disposition = from->disposition;
        track.output->avg_frame_rate = from->avg_frame_rate;
        track.output->r_frame_rate = from->r_frame_rate;
        track.output->sample_aspect_ratio = from->codecpar->sample_aspect_ratio;
        // The rotation, and what a player shows the picture with: its colour volume, its light
        // levels, its projection.
        for (int i = 0; i < from->nb_side_data; ++i) {
            const AVPacketSideData& data = from->side_data[i];
            uint8_t* copied = av_stream_new_side_data(track.output, data.type, data.size);
            if (!copied)
                return failed({});
            std::memcpy(copied, data.data, data.size);
        }
        return success();
    }

    // How long a frame of the picture shows by its rate; the start tolerance when the video
    // doesn't say.
    double pictureFrame() {
        const AVRational rate = av_guess_frame_rate(input(), inputStream(m_picture), nullptr);
        return rate.num > 0 && rate.den > 0 ? 1 / av_q2d(rate) : startTolerance;
    }

    // Where a picture packet shows; a packet without a stored length lasts a frame of the rate.
    Shown pictureShown(const AVPacket& packet) {
        const AVRational base = inputStream(m_picture)->time_base;
        const double start = seconds(packet.pts, base);
        return {start, packet.duration > 0 ? start + seconds(packet.duration, base)
                                           : start + pictureFrame()};
    }

    Shown soundShown(const AVPacket& packet) const {
        const AVStream* stream = inputStream(m_sound);
        const AVRational base = stream->time_base;
        Shown shown{seconds(packet.pts, base), seconds(packet.pts + packet.duration, base)};
        size_t size = 0;
        const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
        const int rate = stream->codecpar->sample_rate;
        if (skip && size >= 8 && rate > 0) {
            shown.start += double(AV_RL32(skip)) / rate;
            shown.end -= double(AV_RL32(skip + 4)) / rate;
        }
        return shown;
    }

    // The keyframe a part starting at `start` begins with: the last one at or before the time,
    // or the first of the file when there is none before.
    std::optional<Keyframe> keyframeAtOrBefore(double start) {
        const AVRational base = inputStream(m_picture)->time_base;
        Packet packet(av_packet_alloc());
        std::optional<Keyframe> found;
        for (double back : {0.0, 1.0, 4.0, 15.0, 60.0, start}) {
            const double at = std::max(0.0, start - back);
            if (av_seek_frame(input(), m_picture.input, ticks(at, base), AVSEEK_FLAG_BACKWARD) < 0)
                return std::nullopt;
            found.reset();
            while (!found && av_read_frame(input(), packet.get()) >= 0) {
                if (packet->stream_index == m_picture.input && (packet->flags & AV_PKT_FLAG_KEY) &&
                    packet->pts != AV_NOPTS_VALUE)
                    found = Keyframe{packet->pts,
                                     packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts,
                                     pictureShown(*packet)};
                av_packet_unref(packet.get());
            }
            if (found && found->shown.start <= start + startTolerance)
                return found;
            if (at <= 0)
                return found;
        }
        return found;
    }

    // The keyframe a part begins with: in an exact fit, the frame the part shows first, whose
    // middle is the first in the part.
    std::optional<Keyframe> keyframeFor(double start) {
        if (m_fit == Fit::keyframes)
            return keyframeAtOrBefore(start);
        return keyframeAtOrBefore(start + pictureFrame() / 2);
    }

    // Every part's first frame is a keyframe: the keyframe's middle lies in the part, and that
    // of the frame before it does not.
    bool startsOnKeyframes(const QList<TimeRange>& parts) {
        if (!m_picture)
            return true;
        for (const TimeRange& part : parts) {
            const std::optional<Keyframe> keyframe = keyframeFor(part.start);
            if (!keyframe || keyframe->shown.middle() < part.start ||
                keyframe->shown.middle() - pictureFrame() >= part.start)
                return false;
        }
        return true;
    }

    // Copies the part to the timeline from cursor on and answers what it took of the video.
    Result<TimeRange> copyPart(const TimeRange& part, double cursor, bool last) {
        std::optional<Keyframe> keyframe;
        double begin = part.start;
        if (m_picture) {
            keyframe = keyframeFor(part.start);
            if (!keyframe)
                return failed(
                    QCoreApplication::translate("ClipExporter", "The video has no picture there."));
            const AVRational base = inputStream(m_picture)->time_base;
            begin = keyframe->shown.start;
            // The decoding times must keep rising where parts meet.
            const int64_t firstDts = keyframe->dts + ticks(cursor - begin, base);
            if (m_picture.lastDts && firstDts <= *m_picture.lastDts)
                cursor += seconds(*m_picture.lastDts - firstDts + 1, base);
            if (av_seek_frame(input(), m_picture.input, keyframe->pts, AVSEEK_FLAG_BACKWARD) < 0)
                return failed({});
        } else if (av_seek_frame(input(), m_sound.input,
                                 ticks(part.start, inputStream(m_sound)->time_base),
                                 AVSEEK_FLAG_BACKWARD) < 0) {
            return failed({});
        }
        Result<double> end = copyPackets(part, begin, cursor, keyframe);
        if (!end)
            return end.error();
        // A part before the last whose picture stops short would pull the parts after it ahead
        // of their sound.
        if (m_fit == Fit::exact && !last && m_picture && *end < part.end - pictureFrame())
            return inexact();
        return TimeRange{begin, *end};
    }

    enum class Take { skip, write, hold, stop };

    // What becomes of a picture packet of the part: packets before the keyframe and frames shown
    // before it (they need the group before it, which is not here) are skipped; frames shown
    // from the end on (in an exact fit, from where their middles lie past it) are held, since a
    // frame within the part decoded after them may need them; the first packet decoded at the
    // end stops the picture.
    Take pictureTake(const AVPacket& packet, const TimeRange& part, const Keyframe& keyframe,
                     bool& started) {
        started = started || ((packet.flags & AV_PKT_FLAG_KEY) && packet.pts >= keyframe.pts);
        const AVRational base = inputStream(m_picture)->time_base;
        const int64_t dts = packet.dts == AV_NOPTS_VALUE ? packet.pts : packet.dts;
        if (dts != AV_NOPTS_VALUE && seconds(dts, base) >= part.end)
            return Take::stop;
        if (!started || packet.pts == AV_NOPTS_VALUE || packet.pts < keyframe.pts)
            return Take::skip;
        const Shown shown = pictureShown(packet);
        const double from = m_fit == Fit::exact ? shown.middle() : shown.start;
        return from >= part.end ? Take::hold : Take::write;
    }

    // The part's packets from begin on, written at cursor; answers where its last frame stops
    // showing in the video, or the part's end without a picture.
    Result<double> copyPackets(const TimeRange& part, double begin, double cursor,
                               const std::optional<Keyframe>& keyframe) {
        m_shift = cursor - begin;
        m_soundShift.reset();
        m_partEnd.reset();
        m_soundEnd.reset();
        bool picture = bool(m_picture), sound = bool(m_sound), started = !keyframe;
        // Frames past the end that no frame within the part needed are left out.
        std::vector<Packet> held;
        // Sound past the part's end, until its picture tells where the part ends.
        std::vector<Packet> later;
        const auto soundEnd = [&] { return picture ? part.end : m_partEnd.value_or(part.end); };
        Packet packet(av_packet_alloc());
        Status written = success();
        const auto endPicture = [&] {
            picture = false;
            // A frame held past the end that shows before one that had to be written fills the
            // gap it would leave; in an exact fit no frame past the end was written.
            for (Packet& waiting : held) {
                if (written && m_partEnd && pictureShown(*waiting).start < *m_partEnd)
                    written = writePicture(waiting.get());
            }
            held.clear();
            for (Packet& waiting : later) {
                if (written && soundShown(*waiting).middle() < soundEnd())
                    written = writeSound(waiting.get(), begin, cursor);
            }
            later.clear();
        };
        while (picture || sound) {
            const int read = av_read_frame(input(), packet.get());
            if (read == AVERROR_EOF)
                break;
            if (read < 0)
                return failed(
                    QCoreApplication::translate("ClipExporter", "The video can\u2019t be read."));
            if (packet->stream_index == m_picture.input && picture) {
                switch (pictureTake(*packet, part, *keyframe, started)) {
                case Take::stop:
                    endPicture();
                    break;
                case Take::hold:
                    held.emplace_back(av_packet_clone(packet.get()));
                    break;
                case Take::write:
                    // A frame past the end would show.
                    if (!held.empty() && m_fit == Fit::exact)
                        return inexact();
                    for (Packet& before : held) {
                        if (written)
                            written = writePicture(before.get());
                    }
                    held.clear();
                    if (written)
                        written = writePicture(packet.get());
                    break;
                case Take::skip:
                    break;
                }
            } else if (packet->stream_index == m_sound.input && sound &&
                       packet->pts != AV_NOPTS_VALUE && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
                const Shown shown = soundShown(*packet);
                if (shown.middle() >= soundEnd() && !picture)
                    sound = false;
                else if (shown.middle() >= soundEnd())
                    later.emplace_back(av_packet_clone(packet.get()));
                else if (shown.middle() >= begin)
                    written = writeSound(packet.get(), begin, cursor);
            }
            av_packet_unref(packet.get());
            if (!written)
                return written.error();
        }
        endPicture();
        if (!written)
            return written.error();
        if (!m_partEnd)
            return part.end;
        // A picture that stops early leaves the rest of the part to its sound.
        if (*m_partEnd < part.end - pictureFrame())
            return std::max(*m_partEnd, m_soundEnd.value_or(part.start));
        return *m_partEnd;
    }

    Status writePicture(AVPacket* packet) {
        const Shown shown = pictureShown(*packet);
        m_partEnd = std::max(m_partEnd.value_or(shown.end), shown.end);
        return writePacket(m_picture, packet, m_shift);
    }

    // The part's first sound packet starts with its picture rather than before it, so the
    // sound needs no edit list but its codec's priming: the sound moves by less than half a
    // packet.
    Status writeSound(AVPacket* packet, double begin, double cursor) {
        const Shown shown = soundShown(*packet);
        if (!m_soundShift)
            m_soundShift = cursor + std::max(0.0, shown.start - begin) - shown.start;
        m_soundEnd = std::max(m_soundEnd.value_or(shown.end), shown.end);
        return writePacket(m_sound, packet, *m_soundShift);
    }

    Status writePacket(Track& track, AVPacket* packet, double shift) {
        const AVRational base = inputStream(track)->time_base;
        const int64_t by = ticks(shift, base);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += by;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += by;
        if (packet->dts != AV_NOPTS_VALUE) {
            if (track.lastDts && packet->dts <= *track.lastDts)
                return success();
            track.lastDts = packet->dts;
        }
        packet->stream_index = track.output->index;
        packet->pos = -1;
        av_packet_rescale_ts(packet, base, track.output->time_base);
        if (&track != &m_picture)
            return writeOut(packet);
        // Each picture waits for the next, so that the last of a part can still end its sequence.
        Status written = writeHeldPicture();
        m_heldPicture.reset(av_packet_clone(packet));
        return written;
    }

    Status writeHeldPicture() {
        if (!m_heldPicture)
            return success();
        const Status written = writeOut(m_heldPicture.get());
        m_heldPicture.reset();
        return written;
    }

    Status writeOut(AVPacket* packet) {
        m_digest.add(*m_output, *m_output->streams[packet->stream_index], *packet);
        if (const int written = av_interleaved_write_frame(m_output, packet); written < 0)
            return writeError(written, m_path);
        return success();
    }

    // Ends the coded sequence after the last picture of a part, so that the next part's
    // keyframe starts afresh: a decoder takes an H.264 or HEVC keyframe that is not an IDR
    // picture as following on what came before, and then shows the parts' frames out of order.
    void endSequence() {
        if (!m_heldPicture)
            return;
        const AVCodecParameters* codec = inputStream(m_picture)->codecpar;
        QByteArray unit;
        if (codec->codec_id == AV_CODEC_ID_HEVC)
            unit = QByteArray("\x48\x01", 2);
        else if (codec->codec_id == AV_CODEC_ID_H264)
            unit = QByteArray("\x0a", 1);
        const int lengthSize = nalLengthSize(*codec);
        if (unit.isEmpty() || lengthSize == 0)
            return;
        AVPacket* packet = m_heldPicture.get();
        const int at = packet->size;
        if (av_grow_packet(packet, lengthSize + int(unit.size())) < 0)
            return;
        for (int i = 0; i < lengthSize; ++i)
            packet->data[at + i] = uint8_t(unit.size() >> (8 * (lengthSize - 1 - i)));
        std::memcpy(packet->data + at + lengthSize, unit.constData(), size_t(unit.size()));
    }

    // The size of the length before each unit of a stream stored as in MPEG-4; 0 for a stream
    // of start codes.
    static int nalLengthSize(const AVCodecParameters& codec) {
        const uint8_t* extra = codec.extradata;
        if (codec.codec_id == AV_CODEC_ID_H264 && codec.extradata_size > 4 && extra[0] == 1)
            return (extra[4] & 3) + 1;
        if (codec.codec_id == AV_CODEC_ID_HEVC && codec.extradata_size > 21 && extra[0] == 1)
            return (extra[21] & 3) + 1;
        return 0;
    }

    const QString m_video;
    const bool m_withSound;
    const QString m_path;
    const QString m_extension;
    const Fit m_fit;
    PacketDigest& m_digest;
    std::optional<MediaFile> m_input;
    AVFormatContext* m_output = nullptr;
    QByteArray m_muxer;
    Track m_picture;
    Track m_sound;
    // How far the part's picture and its sound move onto the new file's timeline.
    double m_shift = 0;
    std::optional<double> m_soundShift;
    // Where the part's last frame and last sound written stop showing, in the video.
    std::optional<double> m_partEnd;
    std::optional<double> m_soundEnd;
    // The last picture packet, ready to write.
    Packet m_heldPicture;
};

} // namespace

Result<QList<TimeRange>> write(const QString& video, const QList<TimeRange>& parts, bool withSound,
                               const QString& path, const QString& extension, Fit fit,
                               PacketDigest& digest) {
    if (parts.isEmpty())
        return unsupported();
    return Copy(video, withSound, path, extension, fit, digest).run(parts);
}

} // namespace streamcopy
