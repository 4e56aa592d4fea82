#pragma once

#include "model/edit_state.h"
#include "ui/editor/track_layout.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

// Where the audio lane puts its clips: rows so that clips overlapping in time never cover each
// other, each clip's span on the timeline, and the arithmetic of moving a clip and of its fade
// and volume handles. Plain values and functions, checked as tables.
namespace lane {

// A clip being moved and its proposed start.
struct Move {
    QUuid id;
    double start = 0;
    bool operator==(const Move&) const = default;
};

struct Rows {
    QHash<QUuid, int> row;
    // At least 1.
    int count = 1;
    bool operator==(const Rows&) const = default;
};
// First fit by start, the moving clip at its proposed start; ties keep the lane's order.
Rows rows(const QList<AudioClip>& clips, const std::optional<Move>& moving = std::nullopt);
// rows × rowHeight with rowGap between.
double height(int rows);

// A clip's block: cut off at the end of the video, never narrower than 6, and while a segment is
// dragged to a new place, where the drop will leave it.
struct Span {
    double start = 0;
    double end = 0;
    double x = 0;
    double width = 0;
    // Points per second of the block's visible part, for its fades and handles.
    double scale = 0;
    bool operator==(const Span&) const = default;
};
Span span(const AudioClip& clip, double start, const track::Layout& layout,
          const QList<Segment>& segments);

// Where a clip dragged by translation points would start, snapped to the start, the playhead
// or a segment's end by its start (first) or its end, and kept within the video.
struct Moved {
    double start = 0;
    bool snapped = false;
    bool operator==(const Moved&) const = default;
};
Moved moved(const AudioClip& clip, double translation, double playhead, const track::Layout& layout,
            const QList<Segment>& segments);
// A drag that ends this close to where the clip was changes nothing.
inline constexpr double leastMove = 0.01;

// The clip with a fade handle dragged by (dx, dy) points on a block of that scale: sideways sets
// the fade, up raises the volume. Starts from the clip as stored on every step.
AudioClip enveloped(const AudioClip& clip, bool fadeIn, double dx, double dy, double scale);

} // namespace lane
