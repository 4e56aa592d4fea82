/*
 * Cuts the timeline at the drop point and the range's edges, then lists the pieces in playing
 * order.
 */
#include "core/video_layout.h"

#include <algorithm>

namespace VideoLayout {

namespace {

// Shorter pieces are slivers left by imprecise drops, not content.
constexpr double shortestPiece = 0.02;

} // namespace

QList<TimeRange> segments(TimeRange placing, double at, bool copy, double duration) {
    const double a = std::max(0.0, std::min(at, duration));
    // With 10 seconds and the range 2–4, a move to 7 gives 0–2, 4–7, 2–4, 7–10.
    QList<TimeRange> pieces;
    if (copy)
        pieces = {{0, a}, placing, {a, duration}};
    else if (placing.start >= a)
        pieces = {{0, a}, placing, {a, placing.start}, {placing.end, duration}};
    else if (a >= placing.end)
        pieces = {{0, placing.start}, {placing.end, a}, placing, {a, duration}};
    else
        pieces = {{0, duration}};
    // This also drops the empty pieces that a drop at either end makes.
    pieces.removeIf([](const TimeRange& piece) { return piece.duration() <= shortestPiece; });
    return pieces;
}

} // namespace VideoLayout
