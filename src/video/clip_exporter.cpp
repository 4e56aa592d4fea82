#include "video/clip_exporter.h"

#include "core/selection_store.h"
#include "core/time_text.h"
#include "media/encoder.h"
#include "media/media_file.h"
#include "media/packet_digest.h"
#include "media/packet_times.h"
#include "media/picture_stream.h"
#include "media/sound_stream.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/temporaries.h"
#include "video/composition_probe.h"
#include "video/containers.h"
#include "video/export_jobs.h"
#include "video/soundtrack.h"
#include "video/stream_copy.h"
#include "video/written_media.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavformat/avformat.h>
}

namespace ClipExporter {
namespace {

Error failure(Failure::Kind kind, std::optional<QString> detail = std::nullopt) {
    return Failure{kind, std::move(detail)}.error();
}

using Writer = std::function<Result<writtenmedia::Expected>(const QString&)>;

// The frames past its end a quick clip may hold: x264's pyramid of B-frames decodes the last
// frames before a clip's end from up to this many after it.
constexpr int clipFramesPastEnd = 4;

// Writes through a hidden temporary file beside the target, which write fills, answering what it
// should hold; it takes the target's name only once the file is seen to hold that. A target that
// is already there is never touched, and no temporary stays after a failure.
Status writeThrough(const QString& target, const Writer& write) {
    if (fileops::occupied(target))
        return Error::fileExists(target);
    const QString temporary =
        QFileInfo(target).absolutePath() + '/' + Temporaries::name(SelectionStore::exportPrefix);
    const Result<writtenmedia::Expected> expected = write(temporary);
    Status written = expected
                         ? writtenmedia::verify(temporary, *expected, paths::lastComponent(target))
                         : Status(expected.error());
    if (written)
        written = fileops::moveNoReplace(temporary, target);
    if (!written) {
        written = Temporaries::told(written.error(), temporary, target);
        QFile::remove(temporary);
    }
    return written;
}

// What is being written from the sources: a clip of one or an edit of several.
enum class Made { clip, edit };

Error endsEarly(const QString& file, double end, Made made) {
    const QString name = paths::quotedName(file);
    const QString message =
        made == Made::clip
            ? QCoreApplication::translate("ClipExporter", "%1 ends at %2, before the clip does.")
            : QCoreApplication::translate("ClipExporter", "%1 ends at %2, before the edit does.");
    return Error::media(message.arg(name, formatTime(end)));
}

// A stretch of a file that the output takes one stream of: the picture, or the sound.
struct Source {
    QString file;
    TimeRange range;
    AVMediaType stream = AVMEDIA_TYPE_VIDEO;
};

// Where the file's stream stops short of the range by more than a frame, when the file was cut
// short: a write would carry on without picture, or with silence, to the range's end. The range
// counts only up to where the stream's last packets end.
std::optional<double> endWithin(const MediaFile& file, const Source& source) {
    AVFormatContext* format = file.format();
    const int index =
        source.stream == AVMEDIA_TYPE_VIDEO ? av::pictureStream(format) : av::soundStream(format);
    if (index < 0)
        return std::nullopt;
    const std::optional<double> end = file.cutShortAt(index);
    if (!end)
        return std::nullopt;
    AVStream* stream = format->streams[index];
    const double asked =
        std::min(source.range.end, heldmedia::endOf(file, index).value_or(source.range.end));
    return *end < asked - av::frameLength(format, stream).value_or(0) ? end : std::nullopt;
}

// The source's stream is in its file, opened: checked before anything is written.
Status wholeSource(const MediaFile& file, const Source& source, Made made) {
    if (const std::optional<double> end = endWithin(file, source))
        return endsEarly(source.file, *end, made);
    return success();
}

// Every source's stream is in its file, each file opened once.
Status wholeSources(const QList<Source>& sources, Made made) {
    std::map<QString, MediaFile> opened;
    for (const Source& source : sources) {
        auto found = opened.find(source.file);
        if (found == opened.end()) {
            Result<MediaFile> file = MediaFile::open(source.file, MediaFile::Probe::header);
            if (!file)
                return file.error();
            found = opened.emplace(source.file, std::move(*file)).first;
        }
        if (Status whole = wholeSource(found->second, source, made); !whole)
            return whole;
    }
    return success();
}

// What the edit takes of each file: a piece's picture, or its sound when it has no picture, and
// the sound of each clip on the lanes.
QList<Source> sourcesOf(const CompositionPlan& plan) {
    QList<Source> sources;
    for (const CompositionPiece& piece : plan.pieces) {
        if (piece.hasVideo)
            sources.append({piece.file, piece.source, AVMEDIA_TYPE_VIDEO});
        else if (piece.hasSound)
            sources.append({piece.file, piece.source, AVMEDIA_TYPE_AUDIO});
    }
    for (const MusicLane& lane : plan.lanes) {
        for (const LaneClip& clip : lane.clips)
            sources.append({clip.file,
                            {clip.sourceStart, clip.sourceStart + clip.length},
                            AVMEDIA_TYPE_AUDIO});
    }
    return sources;
}

// Encodes the job into path, in the container for a file of that extension; it should hold what
// is expected, and the packets the encoder wrote.
Result<writtenmedia::Expected> encode(encoder::Job job, const QString& path,
                                      const QString& extension, writtenmedia::Expected expected,
                                      encoder::Started* started = nullptr) {
    QList<int> codecs;
    if (job.video)
        codecs.append(AV_CODEC_ID_H264);
    if (job.audio)
        codecs.append(AV_CODEC_ID_AAC);
    job.container = containers::muxerFor(extension, codecs);
    if (codecs.isEmpty() || job.container.isEmpty())
        return failure(Failure::Kind::unsupported);
    job.target = path;
    encoder::Handed handed;
    const Status encoded = encoder::encode(job, handed, started);
    if (!encoded && encoded.error().kind() == Error::Kind::media)
        return failure(Failure::Kind::failed, encoded.error().message());
    if (!encoded)
        return encoded.error();
    expected.packets = handed.packets.streams();
    expected.pictureEndDecodes = handed.pictureEndDecodes;
    return expected;
}

// What the parts of the video hold, each from its first frame shown to where its last ends.
QList<TimeRange> framed(const MediaFile& file, const QList<TimeRange>& parts) {
    QList<TimeRange> stretches;
    for (const TimeRange& part : parts) {
        const std::optional<heldmedia::Span> picture = heldmedia::of(file, part).picture;
        stretches.append(picture && !picture->heldFrom ? TimeRange{picture->start, picture->end}
                                                       : part);
    }
    return stretches;
}

// A copied edit holds the frames of its pieces, as the video holds them, whatever the copy says
// it took, and the packets it wrote.
Result<writtenmedia::Expected> copiedEdit(const QString& video, const QList<TimeRange>& pieces,
                                          const Status& copied, bool withSound,
                                          PacketDigest& written) {
    if (!copied)
        return copied.error();
    const Result<MediaFile> file = MediaFile::open(video, MediaFile::Probe::header);
    if (!file)
        return file.error();
    writtenmedia::Expected expected = writtenmedia::of(*file, framed(*file, pieces), withSound);
    expected.packets = written.streams();
    return expected;
}

// A quick clip holds the range from the keyframe it starts on (the copy is encoded instead where
// the video hides that keyframe), with up to a few frames past its end that the frames before the
// end are decoded from, and the packets it wrote.
Result<writtenmedia::Expected> copiedClip(const MediaFile& video, const TimeRange& range,
                                          const Result<QList<TimeRange>>& taken,
                                          PacketDigest& written) {
    if (!taken)
        return taken.error();
    const TimeRange from{std::min(taken->front().start, range.start), range.end};
    writtenmedia::Expected expected = writtenmedia::ofQuickClip(video, from, clipFramesPastEnd);
    expected.packets = written.streams();
    return expected;
}

// An encoded edit's picture: each piece up to the last with a picture fills its stretch of the
// timeline, the last from its first frame shown, holding its last frame where its file's picture
// stops before, as far as the timeline goes; a piece without a picture before that is black for
// its whole length.
std::optional<heldmedia::Reach> renderedPicture(const CompositionPlan& plan) {
    QList<TimeRange> stretches;
    QList<std::optional<heldmedia::Span>> held;
    std::map<QString, MediaFile> opened;
    const auto pictured =
        std::ranges::find_if(plan.pieces.rbegin(), plan.pieces.rend(), &CompositionPiece::hasVideo);
    const double frame = 1.0 / exportjobs::renderRate;
    for (const CompositionPiece& piece : QList(plan.pieces.begin(), pictured.base())) {
        stretches.append(piece.source);
        if (!piece.hasVideo) {
            held.append(heldmedia::encoded(std::nullopt, piece.source, frame));
            continue;
        }
        auto found = opened.find(piece.file);
        if (found == opened.end()) {
            Result<MediaFile> file = MediaFile::open(piece.file, MediaFile::Probe::header);
            if (!file) {
                held.append(std::nullopt);
                continue;
            }
            found = opened.emplace(piece.file, std::move(*file)).first;
        }
        held.append(heldmedia::encoded(heldmedia::of(found->second, piece.source).picture,
                                       piece.source, frame));
    }
    if (held.isEmpty())
        return std::nullopt;
    // The last piece's picture starts on its first frame shown, which may start before it.
    const double timeline = plan.pieces[held.size() - 1].start + stretches.back().duration();
    if (held.back() && held.back()->start < stretches.back().start)
        stretches.back().start = held.back()->start;
    std::optional<heldmedia::Reach> reach = heldmedia::reach(stretches, held);
    if (reach) {
        reach->seconds = std::min(reach->seconds, timeline);
        reach->beyond = timeline - reach->seconds;
    }
    return reach;
}

// An encoded edit holds its pieces' picture at the render rate, whose frames may each end off
// by one, and its soundtrack, rendered over the whole timeline.
writtenmedia::Expected renderOf(const encoder::Job& job, const CompositionPlan& plan) {
    writtenmedia::Expected expected;
    if (job.video) {
        expected.picture = renderedPicture(plan);
        if (expected.picture)
            expected.picture->allowance =
                std::max(expected.picture->allowance, 2.0 / exportjobs::renderRate + 0.002);
    }
    if (job.audio) {
        const double packet = 1024.0 / job.audio->sampleRate;
        expected.sound = heldmedia::Reach{plan.duration, 2 * packet + 0.002};
    }
    return expected;
}

// x264 started for the edit's picture at the size the files' headers tell, before the files are
// probed and a copy is tried: it takes a while to start. None where they don't tell a size.
std::unique_ptr<encoder::Started> startedFor(const QString& video, const EditState& edit,
                                             const QString& extension) {
    QHash<QString, MediaFacts> facts;
    for (const QString& file : CompositionPlan::files(video, edit)) {
        const Result<MediaFile> opened = MediaFile::open(file, MediaFile::Probe::header);
        if (!opened)
            return nullptr;
        facts.insert(file, composition::factsOf(*opened));
    }
    const QSize size = CompositionPlan::of(video, edit, facts).encoderSize();
    const QByteArray container = containers::muxerFor(extension, {AV_CODEC_ID_H264});
    if (size.isEmpty() || container.isEmpty())
        return nullptr;
    return std::make_unique<encoder::Started>(size, encoder::VideoOutput{exportjobs::renderRate, 1},
                                              container);
}

// Nothing but pieces of the video itself, all in its own frame, and no music over them.
bool copyable(const CompositionPlan& plan, const QString& video) {
    return plan.lanes.isEmpty() && !plan.needsFitting &&
           std::ranges::all_of(plan.pieces,
                               [&](const CompositionPiece& piece) { return piece.file == video; });
}

// Why a copy failed that encoding still writes.
bool encodable(const Error& copyFailed) {
    return streamcopy::inexact(copyFailed) || (copyFailed.kind() == Error::Kind::media &&
                                               copyFailed.code() == int(FailureCode::unsupported));
}

// The source of a cut, opened once; where the header doesn't tell where the player's timeline of it
// starts, the streams do.
Result<MediaFile> openedForCut(const QString& video) {
    Result<MediaFile> file = MediaFile::open(video, MediaFile::Probe::header);
    if (file && !file->timelineStart())
        file = MediaFile::open(video, MediaFile::Probe::streams);
    return file;
}

// The range of the video's timeline, as the person picked it, in the file's own times.
TimeRange fileTimes(const MediaFile& file, const TimeRange& range) {
    const double start = file.timelineStart().value_or(0);
    return TimeRange{range.start + start, range.end + start};
}

QList<TimeRange> sources(const CompositionPlan& plan) {
    QList<TimeRange> ranges;
    for (const CompositionPiece& piece : plan.pieces)
        ranges.append(piece.source);
    return ranges;
}

} // namespace

QString label(const TimeRange& range) {
    QString text = formatTime(range.start) + u'\u2013' + formatTime(range.end);
    return text.replace(':', '.');
}

// Encodes the range of the video, opened, exactly from its first frame shown; black where the
// picture starts after it, and silent where the sound does, as players show a file's streams that
// start late.
Result<writtenmedia::Expected> encodedClip(const QString& video, const MediaFile& opened,
                                           const TimeRange& range, const QString& path,
                                           const QString& extension) {
    AVFormatContext* format = opened.format();
    const heldmedia::Held held = heldmedia::of(opened, range);
    writtenmedia::Expected expected;
    if (const int index = av::pictureStream(format); index >= 0) {
        const double frame =
            av::frameLength(format, format->streams[index]).value_or(1.0 / exportjobs::renderRate);
        expected.picture =
            heldmedia::reach({range}, {heldmedia::encoded(held.picture, range, frame)});
    }
    if (av::soundStream(format) >= 0) {
        const double packet = 1024.0 / soundtrack::sampleRate;
        expected.sound =
            heldmedia::reach({range}, {held.sound.value_or(heldmedia::Span{
                                          range.start, range.end, packet, packet, std::nullopt})});
    }
    Result<encoder::Job> job = exportjobs::cut(video, range, held.sound.has_value());
    if (!job)
        return job.error();
    return encode(*job, path, extension, expected);
}

Status cut(const QString& video, const TimeRange& picked, const QString& target, bool precise) {
    const Result<MediaFile> file = openedForCut(video);
    if (!file)
        return file.error();
    const TimeRange range = fileTimes(*file, picked);
    if (Status whole = wholeSource(*file, {video, range}, Made::clip); !whole)
        return whole;
    const QString extension = QFileInfo(target).suffix();
    // A range that no shown keyframe starts, or past the picture's end, is encoded instead.
    if (!precise) {
        bool encodeInstead = false;
        const Status copy = writeThrough(target, [&](const QString& path) {
            PacketDigest written;
            const Result<QList<TimeRange>> taken =
                streamcopy::write(video, {range}, streamcopy::Tracks::every, path, extension,
                                  streamcopy::Fit::keyframes, written);
            encodeInstead = !taken && streamcopy::inexact(taken.error());
            return copiedClip(*file, range, taken, written);
        });
        if (!encodeInstead)
            return copy;
    }
    return writeThrough(target, [&](const QString& path) {
        return encodedClip(video, *file, range, path, extension);
    });
}

Status render(const QString& video, const EditState& edit, const QString& target) {
    const QString extension = QFileInfo(target).suffix();
    const std::unique_ptr<encoder::Started> started = startedFor(video, edit, extension);
    std::optional<MediaFile> opened;
    const Result<CompositionPlan> plan = composition::probe(video, edit, opened);
    if (!plan)
        return plan.error();
    if (plan->pieces.isEmpty())
        return told(failure(Failure::Kind::failed), Failure::Made::edit);
    if (Status whole = wholeSources(sourcesOf(*plan), Made::edit); !whole)
        return whole;
    if (copyable(*plan, video)) {
        const Status copy = writeThrough(target, [&](const QString& path) {
            const auto tracks =
                plan->ownSound ? streamcopy::Tracks::mainSound : streamcopy::Tracks::picture;
            PacketDigest written;
            const Result<QList<TimeRange>> taken =
                streamcopy::write(video, sources(*plan), tracks, path, extension,
                                  streamcopy::Fit::exact, written, std::exchange(opened, {}));
            return copiedEdit(video, sources(*plan), taken ? success() : Status(taken.error()),
                              plan->ownSound, written);
        });
        // Only what a copy can't do is encoded instead (parts off their keyframes, silence that
        // can't be made, streams the container doesn't take): any other failure of the copy is
        // a fault that an encode would hide.
        if (copy || !encodable(copy.error()))
            return told(copy, Failure::Made::edit);
    }
    return told(writeThrough(target,
                             [&](const QString& path) {
                                 const encoder::Job job = exportjobs::render(*plan);
                                 return encode(job, path, extension, renderOf(job, *plan),
                                               started.get());
                             }),
                Failure::Made::edit);
}

QString Work::label(const TimeRange& range) const {
    return ClipExporter::label(range);
}

Status Work::cutClip(const QString& video, const TimeRange& range, const QString& target,
                     bool precise) {
    return cut(video, range, target, precise);
}

Status Work::render(const QString& video, const EditState& edit, const QString& target) {
    return ClipExporter::render(video, edit, target);
}

} // namespace ClipExporter
