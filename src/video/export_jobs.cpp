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

// The frames of an input within the times, upright, their times counted from the origin (an
// expression of setpts).
QString stretch(int input, const TimeRange& frames, const QString& origin, int rotation) {
    return QStringLiteral("[in%1]trim=start=%2:end=%3,setpts=PTS-%4,%5")
        .arg(input)
        .arg(number(frames.start), number(frames.end), origin, upright(rotation));
}

// The frames at the rate, as many a second as rate says (a number or a fraction); from time 0
// where they keep their times, the frame shown there taking its place.
QString atRate(const QString& rate, const Shown& shown) {
    return QStringLiteral("fps=%1%2,").arg(rate, shown.origin ? ":start_time=0" : "");
}

// After the frames are at their rate: the black before them (tpad's option of its length), and
// their last frame shown on and on, for a trim after it to end. A picture that stops before its
// stretch does holds its last frame to the stretch's end, as a player shows it while the sound
// goes on.
QString padded(const QString& black) {
    return QStringLiteral("tpad=%1:color=black:stop_mode=clone:stop=-1,").arg(black);
}

// The frames of the render rate shown from the start of the timeline until the time: those
// whose times lie before it. A time a hair past a frame's, as a sum of lengths is, counts as on it.
int64_t framesUntil(double time) {
    return int64_t(std::ceil(time * renderRate - 1e-6));
}

// A frame that starts this little after a time counts as shown at it: times rounded to a file's
// time base land a hair off the frame's.
constexpr double onTime = 0.001;

// How a piece's picture meets the render's frames. Each render frame shows the source frame shown
// at its own time in the piece, so the picture keeps to the sound, which starts exactly where the
// piece does, wherever that falls between render frames.
struct Placed {
    // Where the frames taken start: at or before the first one shown.
    double from = 0;
    // The source time the rate's frames count from: that of the first render frame after the
    // black, a frame that starts on it or a hair after it counting as shown.
    double zero = 0;
    // Render frames of black before a picture that starts late.
    int64_t black = 0;
};

// The stretch's picture placed from lead seconds into it, where the first render frame lies.
Placed placedOf(const QString& file, const TimeRange& range, double lead) {
    const double first = range.start + lead;
    const Result<MediaFile> opened = MediaFile::open(file, MediaFile::Probe::header);
    if (!opened)
        return {range.start, first};
    const std::optional<heldmedia::Span> picture = heldmedia::of(*opened, range).picture;
    // A picture that starts after the stretch shows nothing of it: black past its end, which the
    // trim after the padding ends on its frames.
    if (!picture)
        return {range.start, first, framesUntil(range.duration()) + 1};
    if (picture->heldFrom)
        return {*picture->heldFrom, *picture->heldFrom};
    if (const std::optional<double> shown = heldmedia::frameShownAt(*opened, first + onTime))
        return {*shown - onTime, first + onTime};
    // A late picture's first frame shows from half of it before it starts, as at a stretch's
    // start: black before that.
    const int64_t black =
        std::max<int64_t>(0, framesUntil(picture->start - picture->firstFrame / 2 - first));
    return {picture->start - onTime, first + double(black) / renderRate + onTime, black};
}

// A piece's picture at its place in the frame, as many frames at the render rate as the stretch
// of the timeline it covers holds: the pieces together show every frame the timeline plays,
// however their ends fall between frames, where each piece's own length rounded would lose or
// add one. Each render frame shows the last source frame started by its time; a piece whose
// picture ends earlier holds its last frame to its end, so the pieces after it keep to their
// sound, and the last one lasts as its sound does.
QString piecePicture(const CompositionPiece& piece, int input, QSize frame) {
    const int64_t firstFrame = framesUntil(piece.start);
    const int64_t frames = framesUntil(piece.start + piece.length()) - firstFrame;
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
    const Placed placed =
        placedOf(piece.file, piece.source, double(firstFrame) / renderRate - piece.start);
    // Rounding each frame's time up gives each render frame the last frame started by its own.
    // A picture that fills the frame isn't padded: pad copies every frame a decoder still holds.
    const QString border = QSize(width, height) == frame && x == 0 && y == 0
                               ? QString()
                               : QStringLiteral("pad=%1:%2:%3:%4:black,")
                                     .arg(frame.width())
                                     .arg(frame.height())
                                     .arg(x)
                                     .arg(y);
    return stretch(input, {placed.from, piece.source.end}, number(placed.zero) + "/TB",
                   piece.rotation) +
           QStringLiteral("scale=%1:%2,setsar=1,").arg(width).arg(height) + border +
           QStringLiteral("fps=%1:start_time=0:round=up,").arg(renderRate) +
           padded(QStringLiteral("start=%1").arg(placed.black)) + timed;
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
    const QString origin =
        shown.origin ? number(*shown.origin) + QStringLiteral("/TB") : QStringLiteral("STARTPTS");
    job.graph = stretch(int(job.inputs.size()), shown.frames, origin, turn) +
                atRate(QStringLiteral("%1/%2").arg(rate.num).arg(rate.den), shown) +
                padded(QStringLiteral("start_duration=") + number(shown.black)) +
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
        job.video->size = frame;
    }
    job.graph = chains.join(';');
    return job;
}

} // namespace exportjobs
