/*
 * Works out zoom and scroll values without keeping any state: callers pass the current View in and
 * store what comes back. Every new scroll goes through clamp(), so no result leaves the content.
 * An empty result means that the view stays as it is or the event is not used. For the overview
 * bar, thumb() gives the geometry that grab() and then dragged() work from.
 */
#include "ui/editor/track_scroll.h"

#include "ui/editor/track_layout.h"

#include <algorithm>
#include <cmath>

namespace track_scroll {

namespace {

// Zooms closer than this to the current one change nothing.
constexpr double zoomTolerance = 0.0001;
// While following, the playhead pages on past this share of the track width ...
constexpr double followEdge = 0.92;
// ... and is put back at this share.
constexpr double followPlace = 0.08;

// A track 400 wide at zoom 2.5 has 1000 of content and can scroll by 600; at zoom 1 by nothing.
double largest(double trackWidth, double zoom) {
    return std::max(0.0, trackWidth * zoom - trackWidth);
}

} // namespace

double clamp(double scroll, double trackWidth, double zoom) {
    return std::min(std::max(0.0, scroll), largest(trackWidth, zoom));
}

std::optional<View> zoomTo(double requested, double anchor, View now, double trackWidth) {
    const double zoom = std::clamp(requested, 1.0, track::maxZoom);
    if (std::abs(zoom - now.zoom) <= zoomTolerance || trackWidth <= 0)
        return std::nullopt;
    // With scroll 100 and anchor 200, content point 300 is under the anchor; going from zoom 1 to
    // 2 moves it to 600, so the scroll becomes 400. The clamp after this can shift the point near
    // either end.
    const double scroll = (now.scroll + anchor) * zoom / now.zoom - anchor;
    return View{zoom, clamp(scroll, trackWidth, zoom)};
}

double playheadAnchor(double currentTime, double duration, View now, double trackWidth) {
    if (duration > 0) {
        const double x = currentTime / duration * trackWidth * now.zoom - now.scroll;
        if (x >= 0 && x <= trackWidth)
            return x;
    }
    return trackWidth / 2;
}

std::optional<double> wheel(double deltaX, double deltaY, bool precise, View now,
                            double trackWidth) {
    if (now.zoom <= wheelZoom)
        return std::nullopt;
    // When both deltas are equally large, the horizontal one is used.
    const double delta = std::abs(deltaX) >= std::abs(deltaY) ? deltaX : deltaY;
    const double moved = delta * (precise ? 1 : lineStep);
    return clamp(now.scroll - moved, trackWidth, now.zoom);
}

std::optional<double> follow(double time, double duration, bool playing, View now,
                             double trackWidth) {
    if (now.zoom <= 1 || !playing || trackWidth <= 0 || duration <= 0)
        return std::nullopt;
    const double x = time / duration * trackWidth * now.zoom;
    // On a track 400 wide at scroll 0, the view stays up to x 368; at 369 it pages to scroll 337.
    if (x <= now.scroll + followEdge * trackWidth && x >= now.scroll)
        return std::nullopt;
    const double scroll = clamp(x - followPlace * trackWidth, trackWidth, now.zoom);
    // Past the last page the view is already as far as it goes.
    if (scroll == now.scroll)
        return std::nullopt;
    return scroll;
}

Thumb thumb(View now, double trackWidth) {
    Thumb made;
    made.largest = std::max(1.0, trackWidth * now.zoom - trackWidth);
    made.width = std::max(thinnestThumb, trackWidth / now.zoom);
    // largest is at least 1, so zoom 1 does not divide by zero.
    made.x = (trackWidth - made.width) * (now.scroll / made.largest);
    return made;
}

double grab(double pressX, const Thumb& thumb) {
    if (pressX >= thumb.x && pressX <= thumb.x + thumb.width)
        return pressX - thumb.x;
    return thumb.width / 2;
}

double dragged(double x, double grab, const Thumb& thumb, View now, double trackWidth) {
    // The inverse of thumb(): at width 400 and zoom 4 the thumb is 100 wide and travels 300 for a
    // scroll of 1200, so 150 along gives 600. The lower limit of 1 covers a thumb that fills the
    // track.
    const double scroll = thumb.largest * (x - grab) / std::max(1.0, trackWidth - thumb.width);
    return clamp(scroll, trackWidth, now.zoom);
}

} // namespace track_scroll
