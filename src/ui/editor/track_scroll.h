#pragma once

#include <optional>

// Zooming and scrolling the track editor: the arithmetic of zooming about a point, of the wheel,
// of following the playhead while it plays, and of the overview bar. T is the track width (the
// whole timeline at zoom 1); scroll is how far the content is scrolled, 0 at its start.
namespace track_scroll {

// Above this zoom the wheel scrolls the timeline; at or below it the wheel passes on.
inline constexpr double wheelZoom = 1.001;
// Above this zoom the overview bar shows.
inline constexpr double overviewZoom = 1.01;
// A wheel that scrolls by lines moves this far per unit.
inline constexpr double lineStep = 12;
inline constexpr double thinnestThumb = 28;

// scroll kept between the start and the end of the content.
double clamp(double scroll, double trackWidth, double zoom);

struct View {
    double zoom = 1;
    double scroll = 0;
    bool operator==(const View&) const = default;
};

// Zooming to requested (clamped to 1 … maxZoom) keeping the content point under anchor (from the
// track's left edge) in place. None when nothing changes: the zoom would move by 0.0001 or less,
// or the editor has not measured its width yet (trackWidth ≤ 0).
std::optional<View> zoomTo(double requested, double anchor, View now, double trackWidth);

// The anchor of a zoom asked from a command: the playhead's x when it is visible, else the middle.
double playheadAnchor(double currentTime, double duration, View now, double trackWidth);

// The new scroll for a wheel turn over the editor, or none when it passes on (zoom at or below
// wheelZoom). The larger of the two deltas counts; precise deltas (touchpads) count once, line
// deltas lineStep times. A positive delta moves towards the start.
std::optional<double> wheel(double deltaX, double deltaY, bool precise, View now,
                            double trackWidth);

// While playing zoomed in: once the playhead passes 92 % of the track width, or is left of the
// visible part, the view pages so that it stands at 8 %. None when the view stays.
std::optional<double> follow(double time, double duration, bool playing, View now,
                             double trackWidth);

// The overview bar's thumb.
struct Thumb {
    double x = 0;
    double width = 0;
    // The largest scroll, at least 1.
    double largest = 1;
    bool operator==(const Thumb&) const = default;
};
Thumb thumb(View now, double trackWidth);
// Where the thumb is held for a press at x: the press's distance from its left edge on the thumb,
// half its width beside it (so the thumb centres under the pointer).
double grab(double pressX, const Thumb& thumb);
// The scroll for the pointer at x while the thumb is held at grab.
double dragged(double x, double grab, const Thumb& thumb, View now, double trackWidth);

} // namespace track_scroll
