#pragma once

#include "platform/error.h"

#include <QString>

#include <span>

// Writes mixed sound as it is: stereo samples as 16-bit PCM in a CAF file, a container that mpv
// opens without analysing its streams first (an edit list opens every file it names before it
// plays). Blocks while it writes: on a worker only.
namespace sound_writer {

// Writes the interleaved left and right samples, clipped to full scale, at the rate into target,
// through a hidden temporary beside it named with the prefix, moved in without replacing: a
// target that another writer put in place first counts as written.
Status write(const QString& target, std::span<const float> stereo, int sampleRate,
             const QString& temporaryPrefix);

} // namespace sound_writer
