#include "model/composition_plan.h"

#include <algorithm>
#include <cmath>

namespace {

// Clips this close to the end of a lane still go onto it.
constexpr double laneTouch = 0.001;
// A lane clip with no more than this to play is left out.
constexpr double shortestClip = 0.01;

QString fileOf(const Segment& segment, const QString& video) {
    return segment.url.value_or(video);
}

int wholeUnits(double length) {
    return int(std::floor(std::abs(length) + 0.5));
}

// Places the segments one after another and gives the timeline's length.
double placePieces(CompositionPlan& plan, const QString& video, const EditState& edit,
                   const QHash<QString, MediaFacts>& facts) {
    double cursor = 0;
    for (const Segment& segment : edit.segments) {
        const QString file = fileOf(segment, video);
        const MediaFacts found = facts.value(file);
        const double from = found.timelineStart;
        CompositionPiece piece{
            file, {segment.source.start + from, segment.source.end + from}, cursor};
        // A piece that starts after its file's sound has stopped has none of it, as a piece of a
        // file without it; one past its file's picture shows the last frame, as a player does.
        const auto before = [&](double end) { return end <= 0 || piece.source.start < end; };
        piece.hasVideo = found.hasVideo;
        piece.hasSound = plan.ownSound && found.hasAudio && before(found.soundEnd);
        if (piece.hasVideo) {
            piece.size = found.size;
            piece.rotation = found.rotation;
        }
        plan.pieces.append(piece);
        cursor += segment.length();
    }
    return cursor;
}

// The first piece with video decides the frame; the others are fitted only when one differs
// from it in size or rotation.
void fitPieces(CompositionPlan& plan) {
    const auto first = std::ranges::find_if(plan.pieces, &CompositionPiece::hasVideo);
    if (first == plan.pieces.end())
        return;
    const MediaFacts frame{true, false, first->size, first->rotation};
    const QSizeF upright = frame.uprightSize();
    plan.renderSize = QSize(wholeUnits(upright.width()), wholeUnits(upright.height()));
    plan.needsFitting = std::ranges::any_of(plan.pieces, [&](const CompositionPiece& piece) {
        return piece.hasVideo && (piece.size != first->size || piece.rotation != first->rotation);
    });
    const double width = plan.renderSize.width();
    const double height = plan.renderSize.height();
    for (CompositionPiece& piece : plan.pieces) {
        if (!piece.hasVideo)
            continue;
        const QSizeF turned = MediaFacts{true, false, piece.size, piece.rotation}.uprightSize();
        if (turned.isEmpty())
            continue;
        const double scale =
            std::min(width / std::abs(turned.width()), height / std::abs(turned.height()));
        const double scaledWidth = std::abs(turned.width()) * scale;
        const double scaledHeight = std::abs(turned.height()) * scale;
        piece.fit = QRectF((width - scaledWidth) * 0.5, (height - scaledHeight) * 0.5, scaledWidth,
                           scaledHeight);
    }
}

QList<VolumeRamp> rampsOf(const AudioClip& clip, double start, double length) {
    const double half = length * 0.5;
    const double fadeIn = std::min(half, clip.fadeIn);
    const double fadeOut = std::min(half, clip.fadeOut);
    QList<VolumeRamp> ramps;
    if (fadeIn > 0)
        ramps.append(VolumeRamp{start, fadeIn, 0, clip.volume});
    if (fadeOut > 0)
        ramps.append(VolumeRamp{(length + start) - fadeOut, fadeOut, clip.volume, 0});
    return ramps;
}

// Packs the audio clips, earliest first, onto the first lane that has ended by their start.
void packLanes(CompositionPlan& plan, const EditState& edit,
               const QHash<QString, MediaFacts>& facts) {
    if (edit.audioTrackOff)
        return;
    QList<AudioClip> clips = edit.audio;
    std::ranges::stable_sort(clips, {}, &AudioClip::start);
    for (const AudioClip& clip : clips) {
        if (clip.start >= plan.duration || !facts.value(clip.url).hasAudio)
            continue;
        const double length = std::min(plan.duration - clip.start, clip.length());
        if (length <= shortestClip)
            continue;
        auto lane = std::ranges::find_if(plan.lanes, [&](const MusicLane& candidate) {
            return candidate.end <= clip.start + laneTouch;
        });
        if (lane == plan.lanes.end()) {
            plan.lanes.append(MusicLane{});
            lane = plan.lanes.end() - 1;
        }
        lane->clips.append(
            LaneClip{clip.url, clip.source.start + facts.value(clip.url).timelineStart, clip.start,
                     length, clip.volume, rampsOf(clip, clip.start, length)});
        lane->end = length + clip.start;
    }
}

} // namespace

QSizeF MediaFacts::uprightSize() const {
    return rotation % 180 == 0 ? size : size.transposed();
}

QStringList CompositionPlan::files(const QString& video, const EditState& edit) {
    QStringList files;
    for (const Segment& segment : edit.segments)
        files.append(fileOf(segment, video));
    if (!edit.audioTrackOff) {
        for (const AudioClip& clip : edit.audio)
            files.append(clip.url);
    }
    files.removeDuplicates();
    return files;
}

CompositionPlan CompositionPlan::of(const QString& video, const EditState& edit,
                                    const QHash<QString, MediaFacts>& facts) {
    CompositionPlan plan;
    plan.ownSound = !edit.videoAudioMuted && !edit.videoSoundOff;
    plan.duration = placePieces(plan, video, edit, facts);
    fitPieces(plan);
    packLanes(plan, edit, facts);
    return plan;
}

QSize CompositionPlan::encoderSize() const {
    if (renderSize.isEmpty())
        return renderSize;
    const auto even = [](int length) { return length + length % 2; };
    return QSize(even(renderSize.width()), even(renderSize.height()));
}
