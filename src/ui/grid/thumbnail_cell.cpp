/*
 * Derives the paint values of a cell from its state alone, without a painter.
 */
#include "ui/grid/thumbnail_cell.h"

#include "core/time_text.h"

namespace {

// Large cells get rounder corners; 80 still counts as small.
constexpr double largeFrom = 80;

} // namespace

ThumbnailCellLayout ThumbnailCellLayout::of(const ThumbnailCell& cell) {
    ThumbnailCellLayout layout;
    const bool large = cell.size > largeFrom;
    // A 56-point picture gives an outer square of 62.
    layout.outerSize = cell.size + 2 * padding;
    layout.picture = QRectF(padding, padding, cell.size, cell.size);
    layout.radius = large ? 8 : 5;
    layout.ringRadius = large ? 10 : 7;
    // The current cell's full ring wins over the chosen one's; a cell that is both still gets the
    // tint.
    layout.ringOpacity = cell.active ? 1 : cell.chosen ? 0.75 : 0;
    layout.tintOpacity = cell.chosen ? 0.22 : 0;
    // A known duration replaces the video symbol.
    if (cell.duration) {
        layout.badge = Badge::duration;
        layout.badgeText = formatTime(*cell.duration);
    } else if (cell.isVideo) {
        layout.badge = Badge::videoSymbol;
    }
    layout.heart = cell.selected;
    return layout;
}
