#include "video/soundtrack.h"

#include <algorithm>

namespace soundtrack {
namespace {

QString number(double value) {
    return QString::number(value, 'f', 6);
}

// The part of [start, start + length) within the window, if any.
std::optional<TimeRange> overlap(double start, double length, const TimeRange& window) {
    const double from = std::max(start, window.start);
    const double to = std::min(start + length, window.end);
    if (to - from <= 0)
        return std::nullopt;
    return TimeRange{from, to};
}

// A decoded stretch made ready to mix: from the stretch's start, silent until a sound that starts
// later (a camera's may) begins, at the soundtrack's rate and layout.
QString stretch(int input, double from, double length) {
    return QStringLiteral("[in%1]atrim=start=%2:duration=%3,asetpts=PTS-%2/TB,"
                          "aresample=%4:async=1:first_pts=0,"
                          "aformat=sample_fmts=fltp:channel_layouts=stereo")
        .arg(input)
        .arg(number(from), number(length))
        .arg(sampleRate);
}

// The pieces' sound within the window, each part padded or cut to exactly its length, so that
// the next starts on time. Its samples are timed one after another, as players play them: a part
// that its file's sound holds nothing of (the sound starts after it) is padding alone, which
// has no times of its own.
QString ownSound(const CompositionPlan& plan, const TimeRange& window, encoder::Job& job,
                 QStringList& chains) {
    QString labels;
    int count = 0;
    for (const CompositionPiece& piece : plan.pieces) {
        const std::optional<TimeRange> part = overlap(piece.start, piece.length(), window);
        if (!part)
            continue;
        const double length = part->duration();
        QString chain = silence(length);
        if (piece.hasSound) {
            const double from = piece.source.start + (part->start - piece.start);
            chain = stretch(int(job.inputs.size()), from, length) +
                    QStringLiteral(",apad=whole_dur=%1,asetpts=N/SR/TB,atrim=duration=%1")
                        .arg(number(length));
            job.inputs.append({piece.file, encoder::Input::Kind::audio, from, length});
        }
        const QString label = QStringLiteral("p%1").arg(count++);
        chains.append(chain + '[' + label + ']');
        labels += '[' + label + ']';
    }
    chains.append(labels + QStringLiteral("concat=n=%1:v=0:a=1[own]").arg(count));
    return "[own]";
}

// The clip's gain at clip time u (seconds since its start on the timeline) as an expression of
// the filter's t, which starts at `into`: its volume, ramped up over its fade in and down over its
// fade out.
QString gain(const LaneClip& clip, double into) {
    QString expression = number(clip.volume);
    const QString u = QStringLiteral("(t+%1)").arg(number(into));
    for (const VolumeRamp& ramp : clip.ramps) {
        const double from = ramp.start - clip.start;
        const QString share =
            QStringLiteral("clip((%1-%2)/%3,0,1)").arg(u, number(from), number(ramp.length));
        expression += ramp.to > ramp.from ? QStringLiteral("*%1").arg(share)
                                          : QStringLiteral("*(1-%1)").arg(share);
    }
    return expression;
}

// The part of a lane clip within the window at its gain, delayed to where it starts there.
QString laneClip(const LaneClip& clip, const TimeRange& part, const TimeRange& window,
                 encoder::Job& job) {
    const double into = part.start - clip.start;
    const QString chain =
        stretch(int(job.inputs.size()), clip.sourceStart + into, part.duration()) +
        QStringLiteral(",volume='%1':eval=frame").arg(gain(clip, into));
    job.inputs.append(
        {clip.file, encoder::Input::Kind::audio, clip.sourceStart + into, part.duration()});
    const qint64 delay = qRound64((part.start - window.start) * sampleRate);
    return chain + QStringLiteral(",adelay=delays=%1S:all=1").arg(delay);
}

} // namespace

QString silence(double length) {
    return QStringLiteral("anullsrc=r=%1:cl=stereo,atrim=duration=%2")
        .arg(sampleRate)
        .arg(number(length));
}

encoder::Job job(const CompositionPlan& plan, const TimeRange& window) {
    encoder::Job job;
    QStringList chains;
    QString mix = ownSound(plan, window, job, chains);
    int clips = 0;
    for (const MusicLane& lane : plan.lanes) {
        for (const LaneClip& clip : lane.clips) {
            const std::optional<TimeRange> part = overlap(clip.start, clip.length, window);
            if (!part)
                continue;
            const QString label = QStringLiteral("c%1").arg(clips++);
            chains.append(laneClip(clip, *part, window, job) + '[' + label + ']');
            mix += '[' + label + ']';
        }
    }
    if (clips > 0)
        chains.append(
            mix +
            QStringLiteral("amix=inputs=%1:normalize=0:duration=first[mixed]").arg(clips + 1));
    else
        chains.append(mix + QStringLiteral("anull[mixed]"));
    chains.append(QStringLiteral("[mixed]atrim=duration=%1[aout]").arg(number(window.duration())));
    job.graph = chains.join(';');
    job.audio = encoder::AudioOutput{encoder::AudioOutput::Codec::pcm, sampleRate};
    return job;
}

CompositionPlan lanesOnly(CompositionPlan plan) {
    plan.ownSound = false;
    for (CompositionPiece& piece : plan.pieces)
        piece.hasSound = false;
    return plan;
}

bool isSilent(const CompositionPlan& plan, const TimeRange& window) {
    const bool ownSounds = std::ranges::any_of(plan.pieces, [&](const CompositionPiece& piece) {
        return piece.hasSound && overlap(piece.start, piece.length(), window);
    });
    const bool laneSounds = std::ranges::any_of(plan.lanes, [&](const MusicLane& lane) {
        return std::ranges::any_of(lane.clips, [&](const LaneClip& clip) {
            return overlap(clip.start, clip.length, window).has_value();
        });
    });
    return !ownSounds && !laneSounds;
}

} // namespace soundtrack
