#pragma once

#include "model/edit_state.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

// Where the track editor puts things: its sizes, the segment blocks along the timeline, and the
// mappings between a time, an x and a block. Plain values and functions, no widgets, so that the
// editor paints and hit-tests from one cached result and the rules can be checked as tables.
//
// x is in content coordinates: 0 is the start of the timeline, before any scrolling; the content
// is drawn shifted right by edgeRoom − scrollX inside the editor's window.
namespace track {

inline constexpr double snapDistance = 8;
inline constexpr double rulerHeight = 18;
// Width kept free at the right for the mute column.
inline constexpr double muteColumn = 38;
// Room left free before the start and after the end of the timeline.
inline constexpr double edgeRoom = 8;
inline constexpr double rowHeight = 28;
inline constexpr double rowGap = 3;
inline constexpr double trackHeight = 56;
// Between neighbouring segment blocks.
inline constexpr double gap = 2;
inline constexpr double handleWidth = 12;
inline constexpr double maxZoom = 24;
// The tops of the segment track and of the audio lane in the editor.
inline constexpr double trackTop = rulerHeight + 4;
inline constexpr double laneTop = trackTop + trackHeight + 4;

// The editor's horizontal sizes for the width offered to it.
struct Geometry {
    // The clipped window in which the timeline content is seen.
    double windowWidth = 0;
    // The width of the whole timeline at zoom 1: windowWidth − 2 × edgeRoom.
    double trackWidth = 0;

    static Geometry of(double offeredWidth);
    double contentWidth(double zoom) const { return trackWidth * zoom; }
    bool operator==(const Geometry&) const = default;
};

// The editor's height for this many audio rows (at least one).
double height(int audioRows);

// A segment being dragged to a new place.
struct Reorder {
    QUuid id;
    // The pointer's x.
    double pointer = 0;
    // The pointer's distance from the block's left edge when the drag began.
    double grab = 0;
    bool operator==(const Reorder&) const = default;
};

// The source range a trim drag proposes for one segment.
struct TrimPreview {
    QUuid id;
    TimeRange source;
    bool operator==(const TrimPreview&) const = default;
};

// What a running drag changes about the layout.
struct Drag {
    std::optional<Reorder> reorder = std::nullopt;
    // The reorder copies the segment instead of moving it.
    bool copy = false;
    // The dragged segment was pulled out of the track: true sends it to the end, false to the
    // start.
    std::optional<bool> jump = std::nullopt;
    std::optional<TrimPreview> trim = std::nullopt;
    // A trim drag freezes the scale it began with: 1 / its seconds per point.
    std::optional<double> frozenPointsPerSecond = std::nullopt;
    // How far the reordered block is lifted, down positive; the layout does not read it.
    double lift = 0;
    bool operator==(const Drag&) const = default;
};

// One laid-out segment.
struct Item {
    // While a trim previews it, a copy carrying the previewed source.
    Segment segment;
    double x = 0;
    double width = 0;
    bool operator==(const Item&) const = default;
};

// The gap a reordered segment would take.
struct Slot {
    double x = 0;
    double width = 0;
    bool operator==(const Slot&) const = default;
};

struct Layout {
    // In play order, except that the segment of a moving reorder comes last.
    QList<Item> items;
    std::optional<Slot> slot;
    // Where among the other segments a reordered one would land.
    std::optional<int> destination;
    // While a reorder runs, the blocks as the drop would leave them: in the new play order, the
    // dragged segment (or its copy) at the slot. Empty otherwise.
    QList<Item> landed;
    double pointsPerSecond = 1;
    // The sum of the segment lengths, in seconds.
    double total = 0;
    // The arrangement: changes when blocks must glide to new places.
    QStringList signature;

    // Never narrower than 4.
    double width(const Segment& segment) const;
    // The x of a timeline time. A time inside a dragged or trimmed segment follows its block; a
    // time on the boundary of two segments is the earlier block's right edge.
    double x(double time, const QList<Segment>& segments) const;
    // The x a timeline time will have once the running reorder lands, so that what is placed by
    // time (the audio clips) stays put while blocks move; x() when no reorder runs.
    double landedX(double time, const QList<Segment>& segments) const;
    bool operator==(const Layout&) const = default;
};

// The segments along a content width of contentWidth.
Layout layout(const QList<Segment>& segments, double contentWidth, const Drag& drag = {});

// The block under x; the gap after a block belongs to it.
std::optional<Item> itemAt(double x, const Layout& layout);
// The timeline time of x: a gap maps to the start of the block on its right, left of the first
// block to 0, past the last to the end. Not clamped to the segment's length.
double timeAt(double x, const Layout& layout);

// The frame tiles of a block: count tiles of tileWidth, of which first … last are built (none
// when last < first). visible is the visible part in the block's own x.
struct Tiles {
    int count = 0;
    double tileWidth = 0;
    int first = 0;
    int last = -1;
    bool operator==(const Tiles&) const = default;
};
struct Span {
    double low = 0;
    double high = 0;
};
Tiles tiles(double blockWidth, std::optional<Span> visible = std::nullopt);

} // namespace track
