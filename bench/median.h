#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// The wall time of one call of f, in milliseconds.
template <class F> double elapsedMs(F&& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value below which the given part of the values lie (1: the largest).
inline double percentile(std::vector<double> values, double part) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * part))];
}

// The median wall time of `runs` calls of f, in milliseconds.
template <class F> double medianMs(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs(f));
    return median(times);
}
