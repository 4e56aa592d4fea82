/*
 * Turns pointer positions and drag distances into results for the segment track: a selection or
 * seek, a scroll step, a trimmed range, a drop position. No state is kept between calls, so
 * callers pass in the layout, the selection and the values captured at the start of a trim. The
 * answer from jump has the type autoScrollSpeed takes last, where it overrides the edge zone.
 */
#include "ui/editor/track_gestures.h"

#include <algorithm>
#include <cmath>

namespace track {

namespace {

// Below the track by more than this, or above it by more than the next, a drag leaves it.
constexpr double belowTrack = 6;
constexpr double aboveTrack = 10;
constexpr double jumpSideways = 24;
constexpr double jumpSpeed = 28;

} // namespace

Click click(double x, const Layout& layout, const std::optional<QUuid>& selected) {
    const std::optional<Item> item = itemAt(x, layout);
    if (item && item->segment.id != selected)
        return {std::optional<QUuid>(item->segment.id), std::nullopt};
    Click made;
    // Set to an empty selection, not left unset: a click beside every block deselects.
    if (!item)
        made.select.emplace(std::nullopt);
    made.seek = timeAt(x, layout);
    return made;
}

std::optional<bool> jump(double y, double sideways) {
    const bool outside = y > trackHeight + belowTrack || y < -aboveTrack;
    if (!outside || std::abs(sideways) <= jumpSideways)
        return std::nullopt;
    return sideways > 0;
}

// The limits take over at 25 points of travel up and 55 down.
double lift(double travel) {
    return std::clamp(travel * 0.4, -10.0, 22.0);
}

double autoScrollSpeed(double inWindow, double visibleWidth, int heading,
                       std::optional<bool> jump) {
    if (jump)
        return *jump ? jumpSpeed : -jumpSpeed;
    const double edge = std::max(60.0, 0.3 * visibleWidth);
    // Grows with the square of the depth, from 3 at the zone's inner border to 25 at full depth;
    // halfway in gives 22 * 0.25 + 3 = 8.5.
    const auto speed = [edge](double depth) {
        const double k = std::min(1.0, depth / edge);
        return 22 * k * k + 3;
    };
    if (heading > 0 && inWindow > visibleWidth - edge)
        return speed(inWindow - (visibleWidth - edge));
    if (heading < 0 && inWindow < edge)
        return -speed(edge - inWindow);
    return 0;
}

Trimmed trim(const TrimStart& start, bool leading, double translation, double bound) {
    const double lower = start.source.start;
    const double upper = start.source.end;
    const double moved = translation * start.secondsPerPoint;
    const double reach = snapDistance * start.secondsPerPoint;
    // Playhead as an offset into the segment, so adding it to lower gives a source time: source 4
    // to 9 placed at 10 with the playhead at 13 snaps either edge to 7.
    const double playhead = start.playhead - start.start;
    if (leading) {
        const bool snapped = reach > std::abs(moved - playhead);
        const double edge =
            std::min(std::max(lower + (snapped ? playhead : moved), 0.0), upper - shortestTrim);
        return {TimeRange{edge, upper}, snapped};
    }
    const bool snapped = reach > std::abs(start.start + (upper - lower) + moved - start.playhead);
    double edge = std::min(snapped ? lower + playhead : upper + moved, bound);
    // Applied after bound, so the shortest length wins if the two conflict.
    if (edge <= lower + shortestTrim)
        edge = lower + shortestTrim;
    return {TimeRange{lower, edge}, snapped};
}

double snappedDrop(double x, const Layout& layout) {
    // Starting at 0 makes the timeline's start a candidate even without blocks.
    double nearest = 0;
    const auto consider = [&](double edge) {
        if (std::abs(edge - x) < std::abs(nearest - x))
            nearest = edge;
    };
    for (const Item& item : layout.items) {
        consider(item.x);
        consider(item.x + item.width);
    }
    return std::abs(nearest - x) < dropSnap ? nearest : x;
}

} // namespace track
