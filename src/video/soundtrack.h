#pragma once

#include "core/time_range.h"
#include "media/encoder.h"
#include "model/composition_plan.h"

// The sound of an edit: the pieces' own sound one after another, silence under a piece without
// any, and the music lanes over it with their volumes and fades, at one rate and in stereo.
// The exporter writes this graph over the whole length beside the picture; playback mixes the
// same sound itself, in blocks (soundtrack_blocks.h).
namespace soundtrack {

// Output rate of every soundtrack.
inline constexpr int sampleRate = 48000;

// The inputs and the graph, ending in [aout], of the plan's sound within the window of the
// timeline. Two windows whose sound is the same give the same job, wherever they lie.
encoder::Job job(const CompositionPlan& plan, const TimeRange& window);

// A graph's source of silence at the soundtrack's rate and layout, lasting length seconds.
QString silence(double length);

// The plan with the pieces' own sound left out: the lanes alone.
CompositionPlan lanesOnly(CompositionPlan plan);

// Whether anything sounds in the window: a piece's own sound or a lane clip.
bool isSilent(const CompositionPlan& plan, const TimeRange& window);

} // namespace soundtrack
