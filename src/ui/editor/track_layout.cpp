/*
 * Turns a list of segments into block positions along a timeline, and answers questions about
 * times and positions from the result. layout() puts a running trim into a copy of the segments,
 * sums their lengths, picks one scale, and then either opens a slot for a reordered block or sets
 * the blocks down in play order. The mappings between time and x read the stored items instead of
 * multiplying by the scale, because gaps, the least block width and drags all move blocks away
 * from time × scale.
 */
#include "ui/editor/track_layout.h"

#include <algorithm>
#include <cmath>

namespace track {

namespace {

// Less the edge room on both sides, this still leaves a track width of 84, so the scale is never
// worked out from a negative width.
constexpr double narrowestWindow = 100;
constexpr double narrowestBlock = 4;
constexpr double lowestScale = 0.1;
// How far a dragged block may stand out beyond either end of the content.
constexpr double standOut = 20;
// A tile shows a 16:9 picture at the track's height.
constexpr double nominalTile = 16 * trackHeight / 9;
// Items this far left are parked off the track and do not place times.
constexpr double parked = -1000;

// Short segments are widened so that they can still be seen: 0.1 s at 10 points per second would
// be 1 point and becomes 4. Block widths can therefore add up to more than the content width.
double blockWidth(const Segment& segment, double pointsPerSecond) {
    return std::max(narrowestBlock, segment.length() * pointsPerSecond);
}

// The segments as the running trim shows them.
QList<Segment> previewed(const QList<Segment>& segments, const std::optional<TrimPreview>& trim) {
    QList<Segment> shown = segments;
    if (!trim)
        return shown;
    for (Segment& segment : shown) {
        if (segment.id == trim->id)
            segment.source = trim->source;
    }
    return shown;
}

// Fits the segments and the gaps between them into the content width: three segments of 60 s in
// all across 604 points leave 600 after two gaps, so 10 points per second. The total must be above
// zero, which layout() checks first. A frozen scale wins, since a trim changes the total and would
// otherwise rescale the blocks under the pointer.
double scale(const QList<Segment>& segments, double total, double contentWidth, const Drag& drag) {
    if (drag.frozenPointsPerSecond)
        return *drag.frozenPointsPerSecond;
    const double gaps = double(segments.size() - 1) * gap;
    return std::max(lowestScale, (contentWidth - gaps) / total);
}

qsizetype indexOf(const QList<Segment>& segments, const QUuid& id) {
    const auto found = std::find_if(segments.begin(), segments.end(),
                                    [&](const Segment& segment) { return segment.id == id; });
    return found == segments.end() ? -1 : found - segments.begin();
}

// Where among others a block whose middle is at middle lands: before the first one whose middle
// it has not passed. A middle exactly on another's has not passed it.
int destinationAmong(const QList<Segment>& others, double middle, double pointsPerSecond) {
    // The others are measured packed together, without the slot. With two blocks 100 wide their
    // middles are at 50 and 152, so a middle of 50 gives 0, 51 gives 1 and 153 gives 2, the end.
    double x = 0;
    for (int i = 0; i < others.size(); ++i) {
        const double width = blockWidth(others[i], pointsPerSecond);
        if (x + width / 2 >= middle)
            return i;
        x += width + gap;
    }
    return int(others.size());
}

// Needs drag.reorder to be set and dragged to be a valid index into shown; layout() calls it only
// then.
void reorderInto(Layout& made, const QList<Segment>& shown, qsizetype dragged, double contentWidth,
                 const Drag& drag) {
    const double pps = made.pointsPerSecond;
    const Segment& moving = shown[dragged];
    QList<Segment> others = shown;
    // A copy leaves the original among the others, where it keeps its own block and can have the
    // slot on either side.
    if (!drag.copy)
        others.removeAt(dragged);
    const double d = blockWidth(moving, pps);
    // The right limit is applied last and wins when a block is so wide that the two limits cross;
    // std::clamp would not allow crossed limits.
    const double draggedX =
        std::min(contentWidth - d + standOut,
                 std::max(drag.reorder->pointer - drag.reorder->grab, -standOut));
    int destination = destinationAmong(others, draggedX + d / 2, pps);
    // A jump overrides the place found from the pointer.
    if (drag.jump)
        destination = *drag.jump ? int(others.size()) : 0;

    double x = 0;
    // The slot pushes the blocks after it along by its width and a gap. With others 100 and 60
    // wide, a dragged width of 40 and destination 1, the blocks stand at 0 and 144 and the slot at
    // 102.
    for (int i = 0; i < others.size(); ++i) {
        if (i == destination) {
            made.slot = Slot{x, d};
            x += d + gap;
        }
        const double width = blockWidth(others[i], pps);
        made.items.append(Item{others[i], x, width});
        x += width + gap;
    }
    // The loop ends before this index, so a slot after the last block is made here. With this the
    // slot is set for every destination, which the landed blocks below rely on.
    if (destination == others.size())
        made.slot = Slot{x, d};
    if (!drag.copy)
        made.items.append(Item{moving, draggedX, d});
    // Taking only the first others.size() items leaves out the moving block appended last, which
    // stands at the pointer and not where it will land.
    made.landed = made.items.mid(0, others.size());
    made.landed.insert(destination, Item{moving, made.slot->x, d});

    made.destination = destination;
    // Only the destination and the order of ids go in, not x, so pointer movement within one
    // destination leaves the signature unchanged.
    made.signature.append(QStringLiteral("slot") + QString::number(destination));
    for (const Item& item : made.items)
        made.signature.append(item.segment.id.toString());
}

// Sets the blocks down in play order. When a trim moves a segment's start, its left edge moves and
// its right edge stays: at 10 points per second, a start 1 s later shifts the block by 10 and
// narrows it by 10, so the blocks after it keep their x. This holds while the block is wider than
// the least width.
void placeInto(Layout& made, const QList<Segment>& segments, const QList<Segment>& shown,
               const Drag& drag) {
    const double pps = made.pointsPerSecond;
    std::optional<QUuid> shifted;
    double shift = 0;
    if (drag.trim) {
        const qsizetype at = indexOf(segments, drag.trim->id);
        // The start is compared with the untrimmed segment, so a trim of the end alone gives no
        // shift and the following blocks move with the new end.
        if (at >= 0 && drag.trim->source.start != segments[at].source.start) {
            shifted = drag.trim->id;
            shift = (drag.trim->source.start - segments[at].source.start) * pps;
        }
    }
    double x = 0;
    for (const Segment& segment : shown) {
        const double width = blockWidth(segment, pps);
        // An empty shifted equals no id, so without a start trim every block gets 0.
        const double moved = segment.id == shifted ? shift : 0;
        made.items.append(Item{segment, x + moved, width});
        x += width + moved + gap;
        made.signature.append(segment.id.toString());
    }
}

} // namespace

Geometry Geometry::of(double offeredWidth) {
    const double window = std::max(narrowestWindow, offeredWidth - muteColumn);
    return Geometry{window, window - 2 * edgeRoom};
}

// No rows still take the room of one: 0 or 1 gives 110, and 2 gives 141 with the gap between them.
double height(int audioRows) {
    const int rows = std::max(1, audioRows);
    return rulerHeight + 4 + trackHeight + 4 + rows * rowHeight + (rows - 1) * rowGap;
}

double Layout::width(const Segment& segment) const {
    return blockWidth(segment, pointsPerSecond);
}

// Finds the segment holding the time, then its block by id, since a moving block is not at its
// play index in items. With lengths 4 and 6 at 10 points per second, time 4 gives 40, the first
// block's right edge, and 4.5 gives 47, past the gap.
double Layout::x(double time, const QList<Segment>& segments) const {
    if (segments.isEmpty())
        return 0;
    double start = 0;
    qsizetype at = 0;
    // Stopping before the last segment lets a time past the end fall into it, where it is limited
    // to that segment's length.
    for (; at < segments.size() - 1; ++at) {
        if (start + segments[at].length() >= time)
            break;
        start += segments[at].length();
    }
    const Segment& segment = segments[at];
    for (const Item& item : items) {
        if (item.segment.id == segment.id && item.x > parked) {
            const double into = std::min(segment.length(), std::max(0.0, time - start));
            return item.x + into * pointsPerSecond;
        }
    }
    // Without a block on the track, the segment's start is placed by scale alone, leaving gaps
    // out.
    return start * pointsPerSecond;
}

double Layout::landedX(double time, const QList<Segment>& segments) const {
    if (landed.isEmpty())
        return x(time, segments);
    // The time is counted along the new play order, so it may fall in another segment than x()
    // would find. The segments argument is used only when nothing has landed.
    double start = 0;
    qsizetype at = 0;
    for (; at < landed.size() - 1; ++at) {
        const double length = landed[at].segment.length();
        if (start + length >= time)
            break;
        start += length;
    }
    const Item& item = landed[at];
    return item.x + std::clamp(time - start, 0.0, item.segment.length()) * pointsPerSecond;
}

Layout layout(const QList<Segment>& segments, double contentWidth, const Drag& drag) {
    const QList<Segment> shown = previewed(segments, drag.trim);
    Layout made;
    for (const Segment& segment : shown)
        made.total += segment.length();
    // Returning here keeps a zero total out of the scale's division; the result has no items and a
    // scale of 1.
    if (shown.isEmpty() || made.total <= 0)
        return made;
    made.pointsPerSecond = scale(shown, made.total, contentWidth, drag);

    // A reorder whose id is not in the list is laid out as if there were none.
    const qsizetype dragged = drag.reorder ? indexOf(shown, drag.reorder->id) : -1;
    if (dragged >= 0)
        reorderInto(made, shown, dragged, contentWidth, drag);
    else
        placeInto(made, segments, shown, drag);
    return made;
}

std::optional<Item> itemAt(double x, const Layout& layout) {
    // The first match in list order wins, so where a moving block covers a resting one, the
    // resting one is returned.
    for (const Item& item : layout.items) {
        if (item.x <= x && x <= item.x + item.width + gap)
            return item;
    }
    return std::nullopt;
}

// Adds up the lengths of the blocks passed, so it needs items with rising x. With lengths 4 and 6
// at 10 points per second, x 41 lies in the gap and gives 4, and x 52 gives 5.
double timeAt(double x, const Layout& layout) {
    double sum = 0;
    for (const Item& item : layout.items) {
        if (x <= item.x + item.width)
            return sum + std::max(0.0, x - item.x) / layout.pointsPerSecond;
        sum += item.segment.length();
    }
    return layout.total;
}

// Rounding the count up makes tiles no wider than nominal, except that a block always has at least
// one. A block 1000 wide gets 11 tiles of about 90.9; with 300 to 500 visible, tiles 2 to 7 are
// built, one spare on each side. A visible part far outside the block leaves last below first.
Tiles tiles(double blockWidth, std::optional<Span> visible) {
    Tiles made;
    made.count = std::max(1, int(std::ceil(blockWidth / nominalTile)));
    made.tileWidth = blockWidth / made.count;
    made.last = made.count - 1;
    if (visible && made.tileWidth > 0) {
        made.first = std::max(0, int(std::floor(visible->low / made.tileWidth)) - 1);
        made.last = std::min(int(std::ceil(visible->high / made.tileWidth)) + 1, made.count - 1);
    }
    return made;
}

} // namespace track
