#pragma once

#include "core/time_range.h"
#include "platform/error.h"

#include <QString>

#include <optional>

class MediaFile;

// What a written clip, edit or still movie must hold, checked on the file itself before it takes
// its name: a muxer that wrote a header no reader takes, or a stream that came out short or not
// at all, is caught here, whatever wrote it. Reads the start and the end of each stream only, so
// the check costs little however long the file; blocks on the disk: on a worker only.
namespace writtenmedia {

// How long each stream of the file must last, in seconds; none where it holds no such stream.
struct Expected {
    std::optional<double> picture;
    std::optional<double> sound;

    bool operator==(const Expected&) const = default;
};

// What a cut of the range holds of the source: its picture and its sound, each as long as the
// range, or as far into it as the stream goes.
Expected cutOf(const MediaFile& source, const TimeRange& range);

// The file at path, opened through the safe opener, holds each expected stream, the first
// packets of each decode to a frame, and each lasts its length within a frame. Failure is the
// exporter's, its detail naming `made`, the file the person is making.
Status verify(const QString& path, const Expected& expected, const QString& made);

} // namespace writtenmedia
