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

} // namespace ruler
