#pragma once

// Moments of a launch, for a benchmark that splits the time to the first photo on screen: with
// MORVANE_START_TRACE set in the environment, each moment's first mark writes one line to
// standard error, "morvane-start <moment> <nanoseconds of the monotonic clock>". Without it,
// nothing is written. Any thread may mark.
namespace StartTrace {

constexpr const char* prefix = "morvane-start";

void mark(const char* moment);

} // namespace StartTrace
