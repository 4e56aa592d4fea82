#pragma once

#include "platform/error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

// Writes mixed sound as it is: stereo samples as 16-bit PCM in a CAF file, a container that mpv
// opens without analysing its streams first (an edit list opens every file it names before it
// plays). Blocks while it writes: on a worker only.
namespace sound_writer {

// Fills `into` with the interleaved left and right samples of the frames from `first` on.
using Fill = std::function<void(int64_t first, std::span<float> into)>;

// Writes the frames at the rate into target, asking fill for a few thousand at a time, clipped to
// full scale; through a hidden temporary beside it named with the prefix, moved in without
// replacing: a target that another writer put in place first counts as written.
Status write(const QString& target, int64_t frames, int sampleRate, const Fill& fill,
             const QString& temporaryPrefix);

} // namespace sound_writer
