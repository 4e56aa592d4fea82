#include "ui/editor/ruler_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ruler {

namespace {

constexpr std::array steps{0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0};
constexpr double widestStep = 1200;
// Keeps a scale of 0 from dividing by nothing.
constexpr double smallestScale = 0.0001;

// The segment whose block places the time: the first that ends at or after it, else the last.
qsizetype placingSegment(double time, const QList<Segment>& segments) {
    double start = 0;
    for (qsizetype at = 0; at < segments.size() - 1; ++at) {
        if (start + segments[at].length() >= time)
            return at;
        start += segments[at].length();
    }
    return segments.size() - 1;
}

// The segment a moving reorder holds above the track; none while no block is lifted.
std::optional<QUuid> lifted(const track::Layout& layout, const track::Drag& drag) {
    if (!drag.reorder || drag.copy || !layout.destination)
        return std::nullopt;
    return drag.reorder->id;
}

} // namespace

double step(double pointsPerSecond) {
    for (const double seconds : steps) {
        if (seconds * pointsPerSecond >= narrowestStep)
            return seconds;
    }
    return widestStep;
}

QList<double> ticks(const track::Layout& layout, const QList<Segment>& segments, double scroll,
                    double visibleWidth, double contentWidth) {
    QList<double> made;
    if (layout.total <= 0)
        return made;
    const double every = step(layout.pointsPerSecond);
    const double scale = std::max(layout.pointsPerSecond, smallestScale);
    // The window's bounds come from the scale alone; the ticks' places from the layout, which
    // also counts the gaps between blocks.
    const double first = std::max(0.0, std::floor((scroll - overscan) / scale / every) * every);
    const double last = std::min(layout.total, (scroll + visibleWidth + overscan) / scale);
    // Counting steps, not adding them, keeps long timelines free of drift.
    for (int i = 0; first + i * every <= last; ++i) {
        const double time = first + i * every;
        if (layout.x(time, segments) < contentWidth - endRoom)
            made.append(time);
    }
    return made;
}

QList<Mark> marks(const track::Layout& layout, const QList<Segment>& segments,
                  const track::Drag& drag, const Window& window,
                  const std::function<double(double time)>& labelWidth) {
    QList<Mark> made;
    const std::optional<QUuid> above = lifted(layout, drag);
    for (const double time :
         ticks(layout, segments, window.scroll, window.visibleWidth, window.contentWidth)) {
        if (above && segments[placingSegment(time, segments)].id == *above)
            continue;
        made.append(Mark{time, layout.x(time, segments)});
    }
    // A trimmed start can draw a block over the end of the one before it, so ticks are ordered
    // by place, not by time, before the labels are given room.
    std::stable_sort(made.begin(), made.end(),
                     [](const Mark& a, const Mark& b) { return a.x < b.x; });
    std::optional<double> labelEnd;
    for (Mark& mark : made) {
        // Times read in whole seconds: a half second keeps its tick without repeating a label.
        if (std::floor(mark.time) != mark.time || (labelEnd && mark.x < *labelEnd + labelSpacing))
            continue;
        mark.labelled = true;
        labelEnd = mark.x + labelWidth(mark.time);
    }
    return made;
}

} // namespace ruler
