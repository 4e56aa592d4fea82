/*
 * Works out rows, spans, snapping and fades for the audio lane from the values passed in, keeping
 * no state. Times are in seconds and pointer distances in points; pointsPerSecond or a block's
 * scale converts between them.
 */
#include "ui/editor/audio_lane_layout.h"

#include <algorithm>
#include <cmath>

namespace lane {

namespace {

// A clip may start this much before the previous one on its row ends.
constexpr double rowTolerance = 0.001;
constexpr double narrowestClip = 6;
// The handles' drawing height: the volume line spans the row less 4 above and below.
constexpr double volumeTravel = track::rowHeight - 8;

} // namespace

// Each clip takes the first row that is free at its start. Clips at 0–5, 3–8 and 5–9 get rows 0, 1
// and 0, so the count is 2. The order goes by stored starts even for the moving clip, so its turn
// stays the same during a drag.
Rows rows(const QList<AudioClip>& clips, const std::optional<Move>& moving) {
    QList<const AudioClip*> sorted;
    for (const AudioClip& clip : clips)
        sorted.append(&clip);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AudioClip* a, const AudioClip* b) { return a->start < b->start; });
    Rows made;
    QList<double> ends;
    for (const AudioClip* clip : sorted) {
        const double start = moving && moving->id == clip->id ? moving->start : clip->start;
        const auto free = std::find_if(ends.begin(), ends.end(),
                                       [start](double end) { return end <= start + rowTolerance; });
        const int row = int(free - ends.begin());
        // The 0 is a placeholder that the next line overwrites.
        if (free == ends.end())
            ends.append(0);
        ends[row] = start + clip->length();
        made.row.insert(clip->id, row);
    }
    made.count = std::max(1, int(ends.size()));
    return made;
}

double height(int rows) {
    return rows * track::rowHeight + (rows - 1) * track::rowGap;
}

Span span(const AudioClip& clip, double start, const track::Layout& layout,
          const QList<Segment>& segments) {
    Span made;
    made.start = std::min(layout.total, start);
    made.end = std::max(start, std::min(layout.total, start + clip.length()));
    made.x = layout.landedX(made.start, segments);
    made.width = std::max(layout.landedX(made.end, segments) - made.x, narrowestClip);
    // Uses the visible length: a 5-second clip starting at 8 in a video of 10 divides its width by
    // 2. The floor of 0.01 keeps the divisor above zero.
    made.scale = made.width / std::max(made.end - start, 0.01);
    return made;
}

Moved moved(const AudioClip& clip, double translation, double playhead, const track::Layout& layout,
            const QList<Segment>& segments) {
    const double proposed = std::max(0.0, clip.start + translation / layout.pointsPerSecond);
    // Measured in points on screen, so zooming in makes the reach shorter in seconds.
    const double reach = track::snapDistance / layout.pointsPerSecond;
    QList<double> targets{0, playhead};
    double end = 0;
    // Adds up the lengths: segments of 4 and 6 seconds give targets 4 and 10.
    for (const Segment& segment : segments)
        targets.append(end += segment.length());
    std::optional<double> candidate;
    for (double target : targets) {
        if (std::abs(proposed - target) < reach) {
            // The first target within reach wins, even if a later one is nearer.
            candidate = target;
            break;
        }
    }
    for (qsizetype i = 0; !candidate && i < targets.size(); ++i) {
        if (std::abs(proposed + clip.length() - targets[i]) < reach)
            candidate = targets[i] - clip.length();
    }
    // The start stays 0.1 seconds before the end, at most 9.9 in a video of 10, while the clip's
    // own end may run past it.
    const double latest = std::max(0.0, layout.total - 0.1);
    return {std::clamp(candidate.value_or(proposed), 0.0, latest), candidate.has_value()};
}

AudioClip enveloped(const AudioClip& clip, bool fadeIn, double dx, double dy, double scale) {
    AudioClip made = clip;
    // Each fade gets at most half the clip, so the two cannot overlap. For 6 seconds, a fade-in of
    // 1 dragged 40 points at scale 20 reaches 3, the limit.
    const double longest = clip.length() / 2;
    if (fadeIn)
        made.fadeIn = std::clamp(clip.fadeIn + dx / scale, 0.0, longest);
    else
        made.fadeOut = std::clamp(clip.fadeOut - dx / scale, 0.0, longest);
    made.volume = float(std::clamp(double(clip.volume) - dy / volumeTravel, 0.0, 1.0));
    return made;
}

} // namespace lane
