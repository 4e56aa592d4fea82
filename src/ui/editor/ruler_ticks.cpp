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

// The length of the timeline as the running reorder would leave it: a copy adds its own.
double landedTotal(const track::Layout& layout) {
    if (layout.landed.isEmpty())
        return layout.total;
    double total = 0;
    for (const track::Item& item : layout.landed)
        total += item.segment.length();
    return total;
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
    const double last = std::min(landedTotal(layout), (scroll + visibleWidth + overscan) / scale);
    // Counting steps, not adding them, keeps long timelines free of drift.
    for (int i = 0; first + i * every <= last; ++i) {
        const double time = first + i * every;
        if (layout.landedX(time, segments) < contentWidth - endRoom)
            made.append(time);
    }
    return made;
}

QList<Mark> marks(const track::Layout& layout, const QList<Segment>& segments, const Window& window,
                  const std::function<double(double time)>& labelWidth) {
    QList<Mark> made;
    for (const double time :
         ticks(layout, segments, window.scroll, window.visibleWidth, window.contentWidth))
        made.append(Mark{time, layout.landedX(time, segments)});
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
