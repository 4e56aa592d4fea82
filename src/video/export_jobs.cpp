#include "video/export_jobs.h"

#include "media/media_file.h"
#include "media/picture_stream.h"
#include "video/clip_exporter_failure.h"
#include "video/composition_probe.h"
#include "video/held_media.h"
#include "video/soundtrack.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace exportjobs {
namespace {

QString number(double value) {
    return QString::number(value, 'f', 6);
}

// The filters that turn a picture stored turned by that many clockwise degrees upright, each
// followed by a comma.
QString upright(int rotation) {
    switch (rotation) {
    case 90:
        return QStringLiteral("transpose=clock,");
    case 180:
        return QStringLiteral("hflip,vflip,");
    case 270:
        return QStringLiteral("transpose=cclock,");
    default:
        return {};
    }
}

// What a stretch of a file's picture shows: the frames from the one shown at its start, which
// may start before it (a frame of a varying rate, or the last frame held past the picture's end),
// after black for as long as the picture starts after the stretch does, as a camera's may start
// after its sound. Where the stretch's own frames show from its start, they keep their times
// from it (origin), so that a sparse first frame that starts before it doesn't pull the frames
// after it early; otherwise the first frame starts the output.
struct Shown {
    TimeRange frames;
    double black = 0;
    std::optional<double> origin = std::nullopt;
};

Shown shownOf(const MediaFile& opened, const TimeRange& range) {
    const std::optional<heldmedia::Span> picture = heldmedia::of(opened, range).picture;
    // A picture that starts after the stretch shows nothing of it: black past its end, which the
    // trim after the padding ends on its frames.
    if (!picture)
        return {.frames = range, .black = range.duration() + 1};
    if (picture->heldFrom)
        return {.frames = {*picture->heldFrom, range.end}};
    // A first frame that starts less than half of it after the stretch is the stretch's own:
    // the frame before it lies mostly before the stretch. Further on, the picture starts late.
    const double late = picture->start - range.start;
    if (late >= picture->firstFrame / 2)
        return {.frames = range, .black = late};
    return {.frames = {std::min(range.start, picture->start), range.end}, .origin = range.start};
}

Shown shownOf(const QString& file, const TimeRange& range) {
    const Result<MediaFile> opened = MediaFile::open(file, MediaFile::Probe::header);
    return opened ? shownOf(*opened, range) : Shown{.frames = range};
}

// The frames of an input, upright, from the start of their stretch.
QString stretch(int input, const Shown& shown, int rotation) {
    const QString moved = shown.origin ? QStringLiteral("PTS-%1/TB").arg(number(*shown.origin))
                                       : QStringLiteral("PTS-STARTPTS");
    return QStringLiteral("[in%1]trim=start=%2:end=%3,setpts=%4,%5")
        .arg(input)
        .arg(number(shown.frames.start), number(shown.frames.end), moved, upright(rotation));
}

// The frames at the rate, as many a second as rate says (a number or a fraction); from time 0
// where they keep their times, the frame shown there taking its place.
QString atRate(const QString& rate, const Shown& shown) {
    return QStringLiteral("fps=%1%2,").arg(rate, shown.origin ? ":start_time=0" : "");
}

// After the frames are at their rate: the black before them, and their last frame shown on and
// on, for a trim after it to end. A picture that stops before its stretch does holds its last
// frame to the stretch's end, as a player shows it while the sound goes on.
QString padded(const Shown& shown) {
    return QStringLiteral("tpad=start_duration=%1:color=black:stop_mode=clone:stop=-1,")
        .arg(number(shown.black));
}

// The frames of the render rate shown from the start of the timeline until the time: those
// whose times lie before it. A time a hair past a frame's, as a sum of lengths is, counts as on it.
int64_t framesUntil(double time) {
    return int64_t(std::ceil(time * renderRate - 1e-6));
}

// A piece's picture at its place in the frame, as many frames at the render rate as the stretch
// of the timeline it covers holds: the pieces together show every frame the timeline plays,
// however their ends fall between frames, where each piece's own length rounded would lose or
// add one. The constant rate may stop a frame short of that, rounding the piece's end down: its
// last frame then shows once more. A piece whose picture ends earlier holds its last frame to
// its end, so the pieces after it keep to their sound, and the last one lasts as its sound does.
QString piecePicture(const CompositionPiece& piece, int input, QSize frame) {
    const int64_t frames = framesUntil(piece.start + piece.length()) - framesUntil(piece.start);
    const QString timed = QStringLiteral("trim=end_frame=%1,setpts=PTS-STARTPTS").arg(frames);
    if (!piece.hasVideo)
        return QStringLiteral("color=c=black:s=%1x%2:r=%3,setsar=1,%4")
            .arg(frame.width())
            .arg(frame.height())
            .arg(renderRate)
            .arg(timed);
    const int x = qRound(piece.fit.x()), y = qRound(piece.fit.y());
    const int width = std::clamp(qRound(piece.fit.width()), 2, frame.width() - x);
    const int height = std::clamp(qRound(piece.fit.height()), 2, frame.height() - y);
    const Shown shown = shownOf(piece.file, piece.source);
    return stretch(input, shown, piece.rotation) +
           QStringLiteral("scale=%1:%2,setsar=1,pad=%3:%4:%5:%6:black,")
               .arg(width)
               .arg(height)
               .arg(frame.width())
               .arg(frame.height())
               .arg(x)
               .arg(y) +
           atRate(QString::number(renderRate), shown) + padded(shown) + timed;
}

Error noStreams() {
    return ClipExporter::Failure{ClipExporter::Failure::Kind::unsupported, {}}.error();
}

// The range's picture at the video's own frame rate, turned clockwise by turn degrees, into
// [vout], with its input.
void addPicture(encoder::Job& job, const QString& video, const MediaFile& opened,
                const TimeRange& range, int turn) {
    AVFormatContext* format = opened.format();
    const int index = av::pictureStream(format);
    AVRational rate =
        index < 0 ? AVRational{} : av_guess_frame_rate(format, format->streams[index], nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        rate = {renderRate, 1};
    job.video = encoder::VideoOutput{rate.num, rate.den};
    const Shown shown = shownOf(opened, range);
    job.graph = stretch(int(job.inputs.size()), shown, turn) +
                atRate(QStringLiteral("%1/%2").arg(rate.num).arg(rate.den), shown) + padded(shown) +
                QStringLiteral("trim=duration=%1[vout]").arg(number(range.duration()));
    job.inputs.append(
        {video, encoder::Input::Kind::video, shown.frames.start, shown.frames.duration()});
}

} // namespace

Result<encoder::Job> cut(const QString& video, const TimeRange& range, bool soundHeld) {
    Result<MediaFile> opened = MediaFile::open(video);
    if (!opened)
        return opened.error();
    const MediaFacts facts = composition::factsOf(*opened);
    if (!facts.hasVideo && !facts.hasAudio)
        return noStreams();
    encoder::Job job;
    QStringList chains;
    if (facts.hasVideo) {
        addPicture(job, video, *opened, range, facts.rotation);
        chains.append(job.graph);
    }
    if (facts.hasAudio && !soundHeld) {
        chains.append(soundtrack::silence(range.duration()) + "[aout]");
        job.audio = encoder::AudioOutput{encoder::AudioOutput::Codec::aac, soundtrack::sampleRate};
    } else if (facts.hasAudio) {
        // From the range's start, so that a sound that starts later stays in step with the
        // picture, silence before it.
        chains.append(QStringLiteral("[in%1]atrim=start=%2:end=%3,asetpts=PTS-%2/TB,"
                                     "aresample=async=1:first_pts=0[aout]")
                          .arg(job.inputs.size())
                          .arg(number(range.start), number(range.end)));
        job.inputs.append({video, encoder::Input::Kind::audio, range.start, range.duration()});
        job.audio = encoder::AudioOutput{};
    }
    job.graph = chains.join(';');
    return job;
}

Result<encoder::Job> turned(const QString& video, const TimeRange& range, int rotation) {
    Result<MediaFile> opened = MediaFile::open(video);
    if (!opened)
        return opened.error();
    const MediaFacts facts = composition::factsOf(*opened);
    if (!facts.hasVideo)
        return noStreams();
    encoder::Job job;
    addPicture(job, video, *opened, range, (facts.rotation - rotation + 360) % 360);
    job.video->rotation = rotation;
    return job;
}

encoder::Job render(const CompositionPlan& plan) {
    const TimeRange whole{0, plan.duration};
    encoder::Job job;
    QStringList chains;
    if (!soundtrack::isSilent(plan, whole)) {
        job = soundtrack::job(plan, whole);
        job.audio = encoder::AudioOutput{encoder::AudioOutput::Codec::aac, soundtrack::sampleRate};
        chains.append(job.graph);
    }
    const QSize frame = plan.encoderSize();
    // The picture ends with the last piece that has one: pieces after it add only sound.
    const auto pictured =
        std::ranges::find_if(plan.pieces.rbegin(), plan.pieces.rend(), &CompositionPiece::hasVideo);
    const qsizetype shown = plan.pieces.rend() - pictured;
    if (!frame.isEmpty() && shown > 0) {
        QString labels;
        for (qsizetype i = 0; i < shown; ++i) {
            const CompositionPiece& piece = plan.pieces[i];
            const QString label = QStringLiteral("[v%1]").arg(i);
            chains.append(piecePicture(piece, int(job.inputs.size()), frame) + label);
            labels += label;
            if (piece.hasVideo)
                job.inputs.append(
                    {piece.file, encoder::Input::Kind::video, piece.source.start, piece.length()});
        }
        chains.append(labels + QStringLiteral("concat=n=%1:v=1:a=0[vout]").arg(shown));
        job.video = encoder::VideoOutput{renderRate, 1};
    }
    job.graph = chains.join(';');
    return job;
}

} // namespace exportjobs
