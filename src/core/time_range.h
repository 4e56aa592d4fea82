#pragma once

// A closed range of seconds on a video's timeline.
struct TimeRange {
    double start = 0;
    double end = 0;

    double duration() const { return end - start; }
    bool operator==(const TimeRange&) const = default;
};
