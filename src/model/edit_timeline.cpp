/*
 * Translates times of the edited timeline, where segments play end to end, into segments and
 * seconds of their files, by adding up lengths from the front. Lookup and insertion both go
 * through segmentAt, so they agree on who owns a boundary. The lists passed in stay unchanged;
 * results are new values.
 */
#include "model/edit_timeline.h"

namespace timeline {

double startOfSegment(const QList<Segment>& segments, int index) {
    double start = 0;
    for (qsizetype k = 0; k < std::min<qsizetype>(index, segments.size()); ++k)
        start += segments[k].length();
    return start;
}

std::optional<SegmentOffset> segmentAt(const QList<Segment>& segments, double seconds) {
    double start = 0;
    for (qsizetype k = 0; k < segments.size(); ++k) {
        const double length = segments[k].length();
        // With lengths 4 and 6, time 4 gives segment 1 at offset 0, and time 12 gives segment 1 at
        // 6, its offset of 8 cut to the length.
        if (start + length > seconds || k == segments.size() - 1)
            return SegmentOffset{int(k), std::min(length, std::max(seconds - start, 0.0))};
        start += length;
    }
    return std::nullopt;
}

std::optional<QList<Segment>> placing(QList<Segment> segments, const Segment& added,
                                      double seconds) {
    const std::optional<SegmentOffset> at = segmentAt(segments, seconds);
    if (!at)
        return std::nullopt;
    Segment& under = segments[at->index];
    if (at->offset <= edgeSnap) {
        segments.insert(at->index, added);
    } else if (at->offset >= under.length() - edgeSnap) {
        segments.insert(at->index + 1, added);
    } else {
        const double point = under.source.start + at->offset;
        // Copied before the end is moved, since the rest needs the old end; under must not be used
        // after an insert, which may move the elements.
        const Segment rest = under.copy(TimeRange{point, under.source.end});
        under.source.end = point;
        segments.insert(at->index + 1, rest);
        // The same index again pushes the rest to the right: 10–20 cut at offset 4 becomes 10–14,
        // added, 14–20.
        segments.insert(at->index + 1, added);
    }
    return segments;
}

double sourceTime(const QList<Segment>& segments, double seconds) {
    const std::optional<SegmentOffset> under = segmentAt(segments, seconds);
    return under ? segments[under->index].source.start + under->offset : seconds;
}

bool isFromOtherFile(const QList<Segment>& segments, double seconds) {
    const std::optional<SegmentOffset> under = segmentAt(segments, seconds);
    return under && segments[under->index].url.has_value();
}

std::optional<EditState> applicable(const EditState& edit) {
    EditState kept = edit;
    kept.segments.removeIf(
        [](const Segment& segment) { return segment.length() <= shortestPiece; });
    // Asked after the removal, so a list of nothing but tiny segments counts as empty, whatever
    // audio is left.
    if (kept.segments.isEmpty())
        return std::nullopt;
    kept.audio.removeIf([](const AudioClip& clip) { return clip.length() <= shortestPiece; });
    return kept;
}

} // namespace timeline
