#pragma once

#include "core/time_range.h"
#include "media/encoder.h"
#include "model/composition_plan.h"

// The sound of an edit: the pieces' own sound one after another, silence under a piece without
// any, and the music lanes over it with their volumes and fades, at one rate and in stereo.
// Playback pre-renders it in parts of the timeline, each its own job, so that a part whose sound
// did not change is not rendered again and the others render side by side; the exporter writes
// the same graph over the whole length beside the picture.
namespace soundtrack {

// Output rate of every soundtrack.
inline constexpr int sampleRate = 48000;
// The length of the parts playback renders.
inline constexpr double partLength = 10;

// The inputs and the graph, ending in [aout], of the plan's sound within the window of the
// timeline. Two windows whose sound is the same give the same job, wherever they lie.
encoder::Job job(const CompositionPlan& plan, const TimeRange& window);

// Silence of the length, for the parts where nothing sounds.
encoder::Job silentJob(double length);

// The windows that cover the plan's timeline, each partLength long but the last.
QList<TimeRange> parts(const CompositionPlan& plan);

// The plan with the pieces' own sound left out: the lanes alone.
CompositionPlan lanesOnly(CompositionPlan plan);

// Whether anything sounds in the window: a piece's own sound or a lane clip.
bool isSilent(const CompositionPlan& plan, const TimeRange& window);

} // namespace soundtrack
