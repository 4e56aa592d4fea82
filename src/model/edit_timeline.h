#pragma once

#include "model/edit_state.h"

#include <optional>

// Where times of an edited video fall: which segment plays at a time of the edited timeline, and
// which second of which file that is.

// A segment and the seconds since its start.
struct SegmentOffset {
    int index = 0;
    double offset = 0;

    bool operator==(const SegmentOffset&) const = default;
};

namespace timeline {

// Segments and audio clips this short are dropped from an applied edit.
inline constexpr double shortestPiece = 0.01;

// Where the segment at index starts: the lengths before it added in order. An index past the end
// gives the whole length; one below 0 gives 0.
double startOfSegment(const QList<Segment>& segments, int index);
// The segment under the time: a time on a boundary belongs to the later segment, one before 0 to
// the first at 0, and one at or after the end to the last, at its end. None without segments.
std::optional<SegmentOffset> segmentAt(const QList<Segment>& segments, double seconds);
// The second of the file that plays at the time; the time itself without segments.
double sourceTime(const QList<Segment>& segments, double seconds);
// Within this of a segment's edge, a segment put at a time goes beside it instead of cutting it.
inline constexpr double edgeSnap = 0.05;

// The list with added put at the time: before or after the segment under the time when near its
// edge, else inside it, which is cut in two around added. None without segments.
std::optional<QList<Segment>> placing(QList<Segment> segments, const Segment& added,
                                      double seconds);
// The time falls in a segment cut from another file than the edited video.
bool isFromOtherFile(const QList<Segment>& segments, double seconds);

// The edit as it is applied: without the segments and audio clips of shortestPiece or less. None
// when no segment is left, so that nothing is applied and the caller can say so.
std::optional<EditState> applicable(const EditState& edit);

} // namespace timeline
