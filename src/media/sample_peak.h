#pragma once

#include <optional>

struct AVFrame;

namespace av {

// The loudest sample of the frame, at full scale 1; none for a sample format it doesn't know.
std::optional<double> samplePeak(const AVFrame& frame);
// The loudest of its samples from `from` up to `to`, counted in each channel.
std::optional<double> samplePeak(const AVFrame& frame, int from, int to);

} // namespace av
