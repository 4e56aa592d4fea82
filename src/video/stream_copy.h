#pragma once

#include "core/time_range.h"
#include "platform/error.h"
#include "video/written_media.h"

#include <QList>
#include <QString>

// Writing parts of a video without decoding it: its picture and sound packets are copied into a
// new file. A picture can only start on a keyframe, so each part starts at the keyframe at or
// before its start; where the container keeps an edit list, the first part's frames before its
// start are kept but hidden, so players start on the asked frame. A file has one such list, so
// the frames before a later part's start would show. Blocks: on a worker only.
namespace streamcopy {

// How closely the written parts must keep to the times asked for.
enum class Fit {
    // From the keyframe at or before each start: a clip may show a little more than asked.
    keyframes,
    // Every frame shown lies within the parts, give or take the frame at each start, and a
    // frame belongs to the part its middle lies in, so parts that meet inside a frame show it
    // once: the write fails before anything is written when a part starts off its keyframe
    // where no edit list can hide the lead-in, and fails midway when a part's end needs a frame
    // from past it.
    exact,
};

// Writes the parts of the video, one after another, to path in the container of a file named
// with the extension (see containers::muxerFor), with the sound when withSound, each stream with
// the whole of its codec's parameters, as the container needs them. Answers how long each stream
// written should last: the parts as the video holds them, and the frames past a part's end that
// a keyframes fit keeps. Failure when the video can't be read, no container takes its streams or
// the parts can't be copied as fit asks; what was written may remain.
Result<writtenmedia::Expected> write(const QString& video, const QList<TimeRange>& parts,
                                     bool withSound, const QString& path, const QString& extension,
                                     Fit fit);

} // namespace streamcopy
