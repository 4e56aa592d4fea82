#include "video/stream_copy.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/muxer_thread.h"
#include "media/nal_length.h"
#include "media/packet_digest.h"
#include "media/packet_times.h"
#include "media/picture_stream.h"
#include "media/silent_packets.h"
#include "media/sound_join.h"
#include "media/sound_stream.h"
#include "media/write_error.h"
#include "video/clip_exporter_failure.h"
#include "video/containers.h"
#include "video/held_media.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/timecode.h>
}

namespace streamcopy {
namespace {

// A keyframe's time this close after a part's start still counts as at the start.
constexpr double startTolerance = 0.001;

using av::Packet;

Error unsupported() {
    return ClipExporter::Failure{ClipExporter::Failure::Kind::unsupported, {}}.error();
}

// Only the fallback to encoding sees this, never the user.
Error inexact() {
    return Error::media(QStringLiteral("The parts can't be copied."),
                        int(ClipExporter::FailureCode::notCopyable));
}

Error failed(const QString& detail) {
    return ClipExporter::Failure{ClipExporter::Failure::Kind::failed, detail}.error();
}

// A packet whose decoding time doesn't follow the one before it, which the video holds so.
Error outOfOrder(bool picture) {
    return failed(picture ? QCoreApplication::translate("ClipExporter",
                                                        "The video\u2019s frames are out of order.")
                          : QCoreApplication::translate("ClipExporter",
                                                        "The video\u2019s sound is out of order."));
}

using av::seconds;
using av::ticks;

// One stream copied: where it is read and where it goes.
struct Track {
    int input = -1;
    AVStream* output = nullptr;
    // The last decoding time written, in the input's time base.
    std::optional<int64_t> lastDts;
    // For sound, in the current part: how far it moves onto the new file's timeline (in the
    // input's time base), where what was written of it stops showing in the video, and whether
    // it is still being read.
    std::optional<int64_t> shift;
    // Where the part's times put its sound, which shift departs from by what silence made up.
    std::optional<int64_t> placed;
    std::optional<double> end;
    bool reading = false;
    // Where the samples written so far end on the new file's timeline, in the input's time base,
    // and the silence that fills up to what follows where they stop short.
    std::optional<int64_t> reached;
    std::optional<SilentPackets> silence;
    // The last packets of its own written, which the next decoded after them follow on.
    std::deque<Packet> recent;

    explicit operator bool() const { return input >= 0; }
};

using av::Shown;

struct Keyframe {
    int64_t pts = 0;
    int64_t dts = 0;
    Shown shown;
    // Shown only by players that ignore the video's edit list.
    bool hidden = false;
};

class Copy {
public:
    Copy(const QString& video, Tracks tracks, const QString& path, const QString& extension,
         Fit fit, PacketDigest& digest, std::optional<MediaFile> opened)
        : m_video(video), m_tracks(tracks), m_path(path), m_extension(extension), m_fit(fit),
          m_digest(digest), m_input(std::move(opened)) {}
    ~Copy() {
        m_writing.reset();
        if (m_output && m_output->pb)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
    }

    Result<QList<TimeRange>> run(const QList<TimeRange>& parts) {
        // The streams read into, as a remux does: a container may need of a codec what only its
        // packets tell (VP9's profile, depth and chroma for MPEG-4's configuration box), and a
        // file whose header lacks it is written, but can't be read.
        if (!m_input) {
            Result<MediaFile> opened = MediaFile::open(m_video, MediaFile::Probe::streams);
            if (!opened)
                return opened.error();
            m_input.emplace(std::move(*opened));
        }
        if (Status chosen = chooseStreams(parts); !chosen)
            return chosen.error();
        if (!startsOnKeyframes(parts))
            return inexact();
        if (Status made = openOutput(beginOf(parts.first())); !made)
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
        if (const int written = m_writing->finish(); written < 0)
            return writeError(written, m_path);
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
    // container that takes them. A part past the picture's end can't be copied: it holds the
    // last frame.
    Status chooseStreams(const QList<TimeRange>& parts) {
        m_picture.input = av::pictureStream(input());
        bool picture = false, sound = false;
        for (const TimeRange& part : parts) {
            const heldmedia::Held& held = heldOf(part);
            if (held.picture && held.picture->heldFrom)
                return inexact();
            picture = picture || held.picture;
            sound = sound || held.sound;
        }
        // A part that holds nothing of either stream is shown black and silent: encoded.
        if (!picture && !sound)
            return inexact();
        if (!picture)
            m_picture.input = -1;
        if (sound && m_tracks != Tracks::picture)
            chooseSound();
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

    // The main sound first, then, for every track, the others.
    void chooseSound() {
        const int main = av::soundStream(input());
        if (main < 0)
            return;
        m_sounds.emplace_back().input = main;
        for (unsigned i = 0; m_tracks == Tracks::every && i < input()->nb_streams; ++i) {
            if (int(i) != main && input()->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                m_sounds.emplace_back().input = int(i);
        }
    }

    Status openOutput(double begin) {
        const QByteArray path = QFile::encodeName(m_path);
        if (avformat_alloc_output_context2(&m_output, nullptr, m_muxer.constData(),
                                           path.constData()) < 0)
            return unsupported();
        for (Track* track : tracks()) {
            if (Status added = addStream(*track); !added)
                return added;
        }
        if (m_picture && m_tracks == Tracks::every)
            keepTimecode(begin);
        for (unsigned i = 0; i < input()->nb_streams; ++i)
            input()->streams[i]->discard = AVDISCARD_ALL;
        for (Track* track : tracks())
            inputStream(*track)->discard = AVDISCARD_DEFAULT;
        if (const int opened = avio_open(&m_output->pb, path.constData(), AVIO_FLAG_WRITE);
            opened < 0)
            return writeError(opened, m_path);
        // The container turns down what its codec tags alone did not tell.
        if (avformat_write_header(m_output, nullptr) < 0)
            return unsupported();
        m_writing.emplace(m_output);
        return success();
    }

    // The timecode of the first frame written, from the picture's or the file's: a container
    // that keeps timecodes writes it as a track of its own.
    void keepTimecode(double begin) {
        AVStream* stream = inputStream(m_picture);
        const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "timecode", nullptr, 0);
        if (!tag)
            tag = av_dict_get(input()->metadata, "timecode", nullptr, 0);
        const AVRational rate = av_guess_frame_rate(input(), stream, nullptr);
        AVTimecode timecode;
        if (!tag || rate.num <= 0 || rate.den <= 0 ||
            av_timecode_init_from_string(&timecode, rate, tag->value, nullptr) < 0)
            return;
        const double first = stream->start_time == AV_NOPTS_VALUE
                                 ? 0
                                 : seconds(stream->start_time, stream->time_base);
        char text[AV_TIMECODE_STR_SIZE] = {};
        av_timecode_make_string(&timecode, text,
                                int(std::lround(std::max(0.0, begin - first) * av_q2d(rate))));
        av_dict_set(&m_picture.output->metadata, "timecode", text, 0);
    }

    QList<Track*> tracks() {
        QList<Track*> all;
        if (m_picture)
            all.append(&m_picture);
        for (Track& sound : m_sounds)
            all.append(&sound);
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
        return av::frameLength(input(), inputStream(m_picture)).value_or(startTolerance);
    }

    // Where a picture packet shows; a packet without a stored length lasts a frame of the rate.
    Shown pictureShown(const AVPacket& packet) {
        return av::shown(packet, *inputStream(m_picture), pictureFrame());
    }

    Shown soundShown(const Track& track, const AVPacket& packet) const {
        return av::shown(packet, *inputStream(track));
    }

    Track* soundOf(const AVPacket& packet) {
        for (Track& sound : m_sounds) {
            if (sound.input == packet.stream_index)
                return &sound;
        }
        return nullptr;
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
                    found = Keyframe{
                        packet->pts, packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts,
                        pictureShown(*packet), bool(packet->flags & AV_PKT_FLAG_DISCARD)};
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
    // middle is the first in the part. Looked up once for each start.
    std::optional<Keyframe> keyframeFor(double start) {
        if (const auto found = m_keyframes.find(start); found != m_keyframes.end())
            return found->second;
        const std::optional<Keyframe> keyframe =
            m_fit == Fit::keyframes ? keyframeAtOrBefore(start)
                                    : keyframeAtOrBefore(start + pictureFrame() / 2);
        m_keyframes.emplace(start, keyframe);
        return keyframe;
    }

    // What the video holds of the part, read once for each part.
    const heldmedia::Held& heldOf(const TimeRange& part) {
        auto found = m_held.find({part.start, part.end});
        if (found == m_held.end())
            found = m_held.emplace(std::pair{part.start, part.end}, heldmedia::of(*m_input, part))
                        .first;
        return found->second;
    }

    // Every part starts on a keyframe that shows: in a keyframes fit, the one at or before its
    // start; in an exact fit, its first frame, whose middle lies in the part where that of the
    // frame before it does not.
    bool startsOnKeyframes(const QList<TimeRange>& parts) {
        if (!m_picture)
            return true;
        for (const TimeRange& part : parts) {
            const std::optional<Keyframe> keyframe = keyframeFor(part.start);
            if (m_fit == Fit::keyframes && keyframe && keyframe->hidden)
                return false;
            if (m_fit == Fit::exact && (!keyframe || keyframe->shown.middle() < part.start ||
                                        keyframe->shown.middle() - pictureFrame() >= part.start))
                return false;
        }
        return true;
    }

    // Where a part starts in the video: on its keyframe, or at its own start where the picture
    // starts later, as a camera's may start after its sound, so that the picture keeps its place
    // against the sound.
    double beginOf(const TimeRange& part) {
        const std::optional<Keyframe> keyframe = m_picture ? keyframeFor(part.start) : std::nullopt;
        if (!keyframe)
            return part.start;
        return m_fit == Fit::keyframes ? std::min(part.start, keyframe->shown.start)
                                       : keyframe->shown.start;
    }

    // Reads the video from where the part's first packet is: its keyframe's, or the sound's
    // where the part starts before its picture.
    Status seekTo(double begin, const std::optional<Keyframe>& keyframe) {
        const bool bySound = !m_sounds.empty() && (!keyframe || begin < keyframe->shown.start);
        const int done = bySound
                             ? av_seek_frame(input(), m_sounds.front().input,
                                             ticks(begin, inputStream(m_sounds.front())->time_base),
                                             AVSEEK_FLAG_BACKWARD)
                             : av_seek_frame(input(), m_picture.input, keyframe ? keyframe->pts : 0,
                                             AVSEEK_FLAG_BACKWARD);
        return done < 0 ? Status(failed({})) : success();
    }

    // Copies the part to the timeline from cursor on and answers what it took of the video.
    Result<TimeRange> copyPart(const TimeRange& part, double cursor, bool last) {
        std::optional<Keyframe> keyframe;
        if (m_picture) {
            keyframe = keyframeFor(part.start);
            if (!keyframe)
                return failed(
                    QCoreApplication::translate("ClipExporter", "The video has no picture there."));
        }
        const double begin = beginOf(part);
        // In an exact fit, the part's frames are those whose middles lie in it, each shown until
        // the next: its last one is the last frame that the video holds of it.
        m_lastInPart.reset();
        if (m_fit == Fit::exact && m_picture) {
            if (const std::optional<heldmedia::Span>& held = heldOf(part).picture)
                m_lastInPart = held->end - held->lastFrame;
        }
        if (keyframe) {
            const AVRational base = inputStream(m_picture)->time_base;
            // The decoding times must keep rising where parts meet.
            const int64_t firstDts = keyframe->dts + ticks(cursor - begin, base);
            if (m_picture.lastDts && firstDts <= *m_picture.lastDts)
                cursor += seconds(*m_picture.lastDts - firstDts + 1, base);
        }
        if (Status sought = seekTo(begin, keyframe); !sought)
            return sought.error();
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
        const double start = pictureShown(packet).start;
        const bool past = m_fit == Fit::exact
                              ? !m_lastInPart || start > *m_lastInPart + startTolerance
                              : start >= part.end;
        return past ? Take::hold : Take::write;
    }

    // What is read of the part being copied.
    struct Reading {
        const TimeRange& part;
        double begin = 0;
        double cursor = 0;
        const std::optional<Keyframe>& keyframe;
        // Whether its picture is still read, and is read from its keyframe on.
        bool picture = false;
        bool started = false;
        // Frames past the end that no frame within the part needed so far.
        std::vector<Packet> held;
        // Sound past the part's end, until its picture tells where the part ends.
        std::vector<std::pair<Track*, Packet>> later;
    };

    // The part's packets from begin on, written at cursor; answers where its last frame stops
    // showing in the video, or the part's end without a picture.
    Result<double> copyPackets(const TimeRange& part, double begin, double cursor,
                               const std::optional<Keyframe>& keyframe) {
        startPart(begin, cursor);
        Reading reading{part, begin, cursor, keyframe, bool(m_picture), !keyframe, {}, {}};
        Packet packet(av_packet_alloc());
        while (reading.picture || std::ranges::any_of(m_sounds, &Track::reading)) {
            const int read = av_read_frame(input(), packet.get());
            if (read == AVERROR_EOF)
                break;
            if (read < 0)
                return failed(
                    QCoreApplication::translate("ClipExporter", "The video can\u2019t be read."));
            const Status taken = take(reading, packet.get());
            av_packet_unref(packet.get());
            if (!taken)
                return taken.error();
        }
        if (Status ended = endPicture(reading); !ended)
            return ended.error();
        return partReach(part);
    }

    void startPart(double begin, double cursor) {
        m_shift = cursor - begin;
        m_shown.clear();
        m_lastWritten.reset();
        for (Track& sound : m_sounds) {
            sound.shift.reset();
            sound.placed.reset();
            sound.end.reset();
            sound.reading = true;
        }
    }

    Status take(Reading& reading, AVPacket* packet) {
        if (packet->stream_index == m_picture.input && reading.picture)
            return takePicture(reading, packet);
        Track* sound = soundOf(*packet);
        if (sound && sound->reading && packet->pts != AV_NOPTS_VALUE &&
            !(packet->flags & AV_PKT_FLAG_DISCARD))
            return takeSound(reading, *sound, packet);
        return success();
    }

    Status takePicture(Reading& reading, AVPacket* packet) {
        const Take take = pictureTake(*packet, reading.part, *reading.keyframe, reading.started);
        if (take != Take::skip)
            m_shown.push_back(pictureShown(*packet).start);
        switch (take) {
        case Take::stop:
            return endPicture(reading);
        case Take::hold:
            reading.held.emplace_back(av_packet_clone(packet));
            break;
        case Take::write:
            // A frame past the end would show.
            if (!reading.held.empty() && m_fit == Fit::exact)
                return inexact();
            for (Packet& before : reading.held) {
                if (Status written = writePicture(before.get()); !written)
                    return written;
            }
            reading.held.clear();
            return writePicture(packet);
        case Take::skip:
            break;
        }
        return success();
    }

    // Ends the part's picture: a frame held past the end that shows before one that had to be
    // written fills the gap it would leave (in an exact fit no frame past the end was written),
    // and the sound held back follows as far as the part now ends.
    Status endPicture(Reading& reading) {
        reading.picture = false;
        std::vector<Packet> held = std::move(reading.held);
        for (Packet& waiting : held) {
            if (m_lastWritten && pictureShown(*waiting).start < *m_lastWritten) {
                if (Status written = writePicture(waiting.get()); !written)
                    return written;
            }
        }
        std::vector<std::pair<Track*, Packet>> later = std::move(reading.later);
        for (auto& [sound, waiting] : later) {
            if (soundShown(*sound, *waiting).middle() < soundEnd(reading)) {
                if (Status written = writeSound(*sound, waiting.get(), reading); !written)
                    return written;
            }
        }
        return success();
    }

    // Where the part's sound stops: at its end while its picture is read, then where its
    // picture ends.
    double soundEnd(const Reading& reading) const {
        return reading.picture ? reading.part.end : partEnd().value_or(reading.part.end);
    }

    Status takeSound(Reading& reading, Track& sound, AVPacket* packet) {
        const double middle = soundShown(sound, *packet).middle();
        if (middle >= soundEnd(reading) && !reading.picture)
            sound.reading = false;
        else if (middle >= soundEnd(reading))
            reading.later.emplace_back(&sound, av_packet_clone(packet));
        else if (middle >= reading.begin)
            return writeSound(sound, packet, reading);
        return success();
    }

    // Where the part's last frame written stops showing, or its end without a picture; a
    // picture that stops early leaves the rest of the part to its sound.
    double partReach(const TimeRange& part) {
        const std::optional<double> end = partEnd();
        if (!end)
            return part.end;
        const std::optional<double> soundEnded =
            m_sounds.empty() ? std::nullopt : m_sounds.front().end;
        if (*end < part.end - pictureFrame())
            return std::max(*end, soundEnded.value_or(part.start));
        return *end;
    }

    // Where the part's last frame written stops showing: at its stored end, or where the next
    // frame read of the video starts when that is sooner (a stored length may be the step
    // between decoding times, which runs past the next frame where they jitter).
    std::optional<double> partEnd() const {
        if (!m_lastWritten)
            return std::nullopt;
        double end = std::max(*m_lastWritten, m_lastStoredEnd);
        for (const double start : m_shown) {
            if (start > *m_lastWritten)
                end = std::min(end, start);
        }
        return end;
    }

    Status writePicture(AVPacket* packet) {
        const Shown shown = pictureShown(*packet);
        m_lastWritten = std::max(m_lastWritten.value_or(shown.start), shown.start);
        m_lastStoredEnd = m_lastWritten == shown.start ? shown.end : m_lastStoredEnd;
        return writePacket(m_picture, packet, ticks(m_shift, inputStream(m_picture)->time_base));
    }

    // A track's first sound packet starts with its picture rather than before it, so the sound
    // needs no edit list but its codec's priming: the sound moves by less than half a packet. In
    // a later part, its sound joins what was written of it before.
    Status writeSound(Track& sound, AVPacket* packet, const Reading& reading) {
        const Shown shown = soundShown(sound, *packet);
        const AVRational base = inputStream(sound)->time_base;
        const bool first = !sound.placed;
        if (first)
            sound.placed = ticks(reading.cursor - reading.begin, base);
        if (!sound.shift && !sound.reached)
            sound.shift = ticks(
                reading.cursor + std::max(0.0, shown.start - reading.begin) - shown.start, base);
        if (!sound.shift) {
            const Result<bool> joined = join(sound, *packet, *sound.placed);
            if (!joined || !*joined)
                return joined ? success() : Status(joined.error());
        } else if (!first) {
            if (Status filled = fillHole(sound, *packet); !filled)
                return filled;
        }
        sound.end = std::max(sound.end.value_or(shown.end), shown.end);
        sound.reached = packet->pts + *sound.shift + samplesOf(sound, *packet);
        sound.recent.emplace_back(av_packet_clone(packet));
        if (sound.recent.size() > size_t(soundjoin::packetsBefore))
            sound.recent.pop_front();
        return writePacket(sound, packet, *sound.shift);
    }

    // How long a sound packet's samples last, in ticks: as its codec tells, else as it stores.
    int64_t samplesOf(const Track& sound, const AVPacket& packet) const {
        const AVStream* stream = inputStream(sound);
        const std::optional<int> samples = av::soundSamples(*stream, packet);
        if (!samples || stream->codecpar->sample_rate <= 0)
            return packet.duration;
        return av_rescale_q(*samples, {1, stream->codecpar->sample_rate}, stream->time_base);
    }

    // Joins a part's first sound packet, which shift would put in step with its picture, to the
    // samples written before it, as players play them one after another: a packet that would
    // start more than half its length before those end overlaps them, and is left out (false);
    // else it follows them, after as much silence as brings it nearest its place, so that a
    // piece whose sound stops short of its picture keeps those after it in step. Each join is
    // then within half a packet of its picture, early or late, as the first part's sound is.
    Result<bool> join(Track& sound, const AVPacket& packet, int64_t shift) {
        const int64_t gap = packet.pts + shift - *sound.reached;
        if (gap < -samplesOf(sound, packet) / 2)
            return false;
        const Result<int64_t> silent = fillGap(sound, gap, samplesOf(sound, packet));
        if (!silent)
            return silent.error();
        if (Status heard = checkJoin(sound, packet, *silent); !heard)
            return heard.error();
        sound.shift = *sound.reached - packet.pts;
        return true;
    }

    // Fills a hole inside a part's sound, such as a file joined from parts whose sound stops
    // short leaves, with silence to where the part's times put the packet after it, to the
    // nearest packet of silence: played one after another, the samples keep to their times.
    Status fillHole(Track& sound, const AVPacket& packet) {
        const int64_t gap = packet.pts + *sound.placed - *sound.reached;
        const Result<int64_t> silent = fillGap(sound, gap, samplesOf(sound, packet));
        if (!silent || *silent == 0)
            return silent ? success() : Status(silent.error());
        if (Status heard = checkJoin(sound, packet, *silent); !heard)
            return heard;
        sound.shift = *sound.reached - packet.pts;
        return success();
    }

    // Writes the packets of silence nearest a gap of that many ticks before a packet of that
    // length, none for less than half of it; a gap to fill where no silence can be made can't
    // be copied.
    Result<int64_t> fillGap(Track& sound, int64_t gap, int64_t length) {
        if (gap < length / 2)
            return int64_t(0);
        const SilentPackets* silence = silenceOf(sound);
        if (!silence)
            return inexact();
        const int64_t silent = silence->nearest(gap);
        if (Status filled = fillWithSilence(sound, silent); !filled)
            return filled.error();
        return silent;
    }

    // A join, with the silence put in it, heard otherwise than its parts can't be copied: the
    // packet after it and those that follow are decoded after what was written before it, and
    // after their own packets, read beside the copy.
    Status checkJoin(Track& sound, const AVPacket& packet, int64_t silent) {
        if (sound.recent.empty())
            return success();
        if (!m_beside) {
            Result<MediaFile> opened = MediaFile::open(m_video, MediaFile::Probe::header);
            if (!opened)
                return opened.error();
            m_beside.emplace(std::move(*opened));
        }
        const soundjoin::Around own =
            soundjoin::around(m_beside->format(), sound.input, packet.pts);
        const soundjoin::Join join{soundjoin::pointers(sound.recent),
                                   silent > 0 ? silenceOf(sound) : nullptr, silent,
                                   soundjoin::pointers(own.from), soundjoin::pointers(own.before)};
        return soundjoin::heardAsItsParts(*inputStream(sound), join) ? success()
                                                                     : Status(inexact());
    }

    // The silence of the track's codec; none where it can't be made.
    const SilentPackets* silenceOf(Track& sound) {
        if (!sound.silence)
            sound.silence = SilentPackets::of(*inputStream(sound));
        return sound.silence ? &*sound.silence : nullptr;
    }

    // Writes that many packets of the track's silence from where its samples end.
    Status fillWithSilence(Track& sound, int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            Packet silent = sound.silence->packet();
            if (!silent)
                return failed({});
            silent->pts = silent->dts = *sound.reached + sound.silence->ticks(i);
            silent->duration = sound.silence->ticks(i + 1) - sound.silence->ticks(i);
            if (Status written = writePacket(sound, silent.get(), 0); !written)
                return written;
        }
        *sound.reached += sound.silence->ticks(count);
        return success();
    }

    Status writePacket(Track& track, AVPacket* packet, int64_t by) {
        const AVRational base = inputStream(track)->time_base;
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += by;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += by;
        if (packet->dts != AV_NOPTS_VALUE) {
            // Nothing is left out unseen: a part's decoding times rise, and parts meet in order.
            if (track.lastDts && packet->dts <= *track.lastDts)
                return outOfOrder(&track == &m_picture);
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
        if (const int written = m_writing->write(packet); written < 0)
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
        const int lengthSize = av::nalLengthSize(*codec);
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

    const QString m_video;
    const Tracks m_tracks;
    const QString m_path;
    const QString m_extension;
    const Fit m_fit;
    PacketDigest& m_digest;
    std::optional<MediaFile> m_input;
    // The video opened again, to read beside the copy what a join's packets follow in it.
    std::optional<MediaFile> m_beside;
    AVFormatContext* m_output = nullptr;
    QByteArray m_muxer;
    // Writes into m_output from its header on.
    std::optional<MuxerThread> m_writing;
    Track m_picture;
    // The main sound first.
    std::vector<Track> m_sounds;
    // How far the part's picture and its sound move onto the new file's timeline.
    double m_shift = 0;
    // Where the picture packets of the part read from its keyframe on start showing, and the
    // latest of those written with its stored end, in the video.
    std::vector<double> m_shown;
    std::optional<double> m_lastWritten;
    // Where the last frame of the part being copied starts, in an exact fit.
    std::optional<double> m_lastInPart;
    double m_lastStoredEnd = 0;
    // The last picture packet, ready to write.
    Packet m_heldPicture;
    // By the parts' starts, and by their ends.
    std::map<double, std::optional<Keyframe>> m_keyframes;
    std::map<std::pair<double, double>, heldmedia::Held> m_held;
};

} // namespace

Result<QList<TimeRange>> write(const QString& video, const QList<TimeRange>& parts, Tracks tracks,
                               const QString& path, const QString& extension, Fit fit,
                               PacketDigest& digest, std::optional<MediaFile> opened) {
    if (parts.isEmpty())
        return unsupported();
    return Copy(video, tracks, path, extension, fit, digest, std::move(opened)).run(parts);
}

bool inexact(const Error& error) {
    return error.kind() == Error::Kind::media &&
           error.code() == int(ClipExporter::FailureCode::notCopyable);
}

} // namespace streamcopy
