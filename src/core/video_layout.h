#pragma once

#include "core/time_range.h"

#include <QList>

// How the pieces of a video's timeline lie after a range of it is moved or copied elsewhere.
namespace VideoLayout {

// The timeline of `duration` seconds with `placing` put at `at` (clamped to the timeline): as a
// copy inserted there, or moved there from its own place. A move that lands inside the range
// itself changes nothing. Pieces of 0.02 s or less are left out.
QList<TimeRange> segments(TimeRange placing, double at, bool copy, double duration);

} // namespace VideoLayout
