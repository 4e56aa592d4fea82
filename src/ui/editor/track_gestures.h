#pragma once

#include "ui/editor/track_layout.h"

#include <QUuid>

#include <optional>

// The arithmetic of the segment track's gestures: what a click does, when a reorder drag turns
// into a jump to the start or the end, how high the dragged block lifts, how fast the timeline
// scrolls under a drag at its edge, where a trimmed edge lands, and where a dropped file snaps.
// Positions are content x (see track_layout.h); y is 0 at the top of the segment track.
namespace track {

// A press that travels more than this is a drag.
inline constexpr double clickTravel = 4;
// A file dropped this close to a block's edge or the start lands on it.
inline constexpr double dropSnap = 14;
inline constexpr double shortestTrim = 0.1;

// What a click at x does: a block not yet selected is selected and nothing more; otherwise the
// playhead goes to the clicked time, and a click beside every block deselects.
struct Click {
    // Set when the selection changes; holding none deselects.
    std::optional<std::optional<QUuid>> select;
    std::optional<double> seek;
    bool operator==(const Click&) const = default;
};
Click click(double x, const Layout& layout, const std::optional<QUuid>& selected);

// A reorder drag pulled out of the track (more than 6 below it or 10 above) and more than 24
// sideways from its start: true to the end, false to the start; none while it stays a reorder.
std::optional<bool> jump(double y, double sideways);
// How far the dragged block follows the pointer up or down: 0.4 of the travel, −10 … 22.
double lift(double travel);

// The auto-scroll's step in points per 16 ms tick for the pointer at pointer − scroll in the
// window: towards a jump's end at a fixed speed, else faster the deeper the pointer is in the
// edge zone it last moved towards, else 0.
double autoScrollSpeed(double inWindow, double visibleWidth, int heading, std::optional<bool> jump);

// What a trim drag captured when it began.
struct TrimStart {
    TimeRange source;
    double secondsPerPoint = 0;
    // The segment's start on the timeline and the playhead, in seconds.
    double start = 0;
    double playhead = 0;
    bool operator==(const TrimStart&) const = default;
};
struct Trimmed {
    TimeRange source;
    // The moving edge stands on the playhead.
    bool snapped = false;
    bool operator==(const Trimmed&) const = default;
};
// The range a trim proposes after dragging an edge by translation points; bound is how far the
// source may reach (the segment's limit or the video's length). Never shorter than shortestTrim.
Trimmed trim(const TrimStart& start, bool leading, double translation, double bound);

// The x a dropped file lands on: the start or a block's edge within dropSnap, else x itself.
double snappedDrop(double x, const Layout& layout);

} // namespace track
