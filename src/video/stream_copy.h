#pragma once

#include "core/time_range.h"
#include "platform/error.h"

#include <QList>
#include <QString>

// Writing parts of a video without decoding it: its picture and sound packets are copied into a
// new file. A picture can only start on a keyframe, so each part starts at the keyframe at or
// before its start; where the container keeps an edit list, the first part's frames before its
// start are kept but hidden, so players start on the asked frame. Blocks: on a worker only.
namespace streamcopy {

// Writes the parts of the video, one after another, to path in the container of a file named
// with the extension (see containers::muxerFor), with the sound when withSound. Failure when the
// video can't be read or no container takes its streams; what was written may remain.
Status write(const QString& video, const QList<TimeRange>& parts, bool withSound,
             const QString& path, const QString& extension);

} // namespace streamcopy
