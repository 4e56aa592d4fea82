#pragma once

#include "core/time_range.h"
#include "media/encoder.h"
#include "model/composition_plan.h"
#include "platform/error.h"

// The encoder's jobs for written videos: a range of one video cut exactly, an edit's plan as one
// video, and a range's picture turned for playback. Each picture is turned in the graph, since
// what the encoder writes carries no rotation unless the job gives one. The caller sets the
// target and the container.
namespace exportjobs {

// The frame rate of every edited video.
inline constexpr int renderRate = 30;

// The range of the video, re-encoded from its first frame at or after the range's start, at the
// video's own frame rate, the last frame held to the range's end where the picture stops before,
// black where it starts after; silent for the range's length where the sound holds nothing of it
// (not soundHeld). Failure when the video can't be opened or holds neither picture nor sound.
Result<encoder::Job> cut(const QString& video, const TimeRange& range, bool soundHeld);

// The plan's pieces one after another, each scaled into the plan's frame at renderRate, over its
// soundtrack; without sound when nothing sounds, without picture when no piece has any. A piece
// without a picture is black, but the picture ends with the last piece that has one; a piece
// whose picture stops before its end holds its last frame to it.
encoder::Job render(const CompositionPlan& plan);

// The picture of the range alone, as cut() makes it, stored so that a player that turns it by
// rotation clockwise degrees (which the file says) shows it upright. Failure when the video
// can't be opened or holds no picture.
Result<encoder::Job> turned(const QString& video, const TimeRange& range, int rotation);

} // namespace exportjobs
