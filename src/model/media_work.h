#pragma once

#include "core/time_range.h"
#include "model/edit_state.h"
#include "platform/error.h"

#include <QString>

// The video layer's writing of video files: cutting a clip out of a video and writing an edited
// video. Each is an encode that may take minutes, so the change engine runs them on a worker of
// their own, one at a time, never on the file queue or the main thread. An implementation writes
// the target under a hidden temporary name beside it and then moves it into place, never over
// an existing file, and removes what it wrote when it fails.
class MediaWork {
public:
    virtual ~MediaWork() = default;

    // The time label a clip's file name carries. Main thread.
    virtual QString label(const TimeRange& range) const = 0;
    // Writes the part of the video within range to target: quickly, from the keyframe at or before
    // the start, unless precise, when it is encoded again from the start's frame. On the media
    // worker.
    virtual Status cutClip(const QString& video, const TimeRange& range, const QString& target,
                           bool precise) = 0;
    // Writes the video's edit to target. On the media worker.
    virtual Status render(const QString& video, const EditState& edit, const QString& target) = 0;
};
