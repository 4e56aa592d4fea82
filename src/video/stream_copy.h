#pragma once

#include "core/time_range.h"
#include "media/media_file.h"
#include "platform/error.h"

#include <QList>
#include <QString>

#include <optional>

class PacketDigest;

// Writing parts of a video without decoding it: its picture and sound packets are copied into a
// new file. A picture can only start on a keyframe, so each part starts at one, and the file holds
// no frame before it: readers differ on edit lists, so none is left to hide frames, only the
// codecs' own start delay. The sound of each part follows its picture, from the packet nearest its
// first frame to where its last frame ends, and the sound before it, as players play samples, one
// after another: silence coded as its own fills where that stops short, and a packet wholly
// before where it ends is left out. Blocks: on a worker only.
namespace streamcopy {

// How closely the written parts must keep to the times asked for.
enum class Fit {
    // From the keyframe at or before each start: a clip may show a little more than asked.
    keyframes,
    // Exactly the frames whose middles lie in the parts, so parts that meet inside a frame show
    // it once: the write fails before anything is written when the first frame of a part is no
    // keyframe, and fails midway when a part's end needs a frame from past it or a part before
    // the last holds less picture than its length.
    exact,
};

// Which of the video's tracks are copied with its picture: a copy of a range keeps every sound
// track and the timecode, an edit only the main sound.
enum class Tracks { picture, mainSound, every };

// Writes the parts of the video, one after another, to path in the container of a file named
// with the extension (see containers::muxerFor), with the tracks asked for, each stream with the
// whole of its codec's parameters, as the container needs them; a stream that holds nothing of
// the parts is left out. The picture's timecode, where it has one, is that of the first frame
// written, which MPEG-4 and QuickTime files keep in a track of their own. Answers what was taken
// of the video: each part from its first frame (or its start, where the picture starts later) to
// where its last frame ends, a keyframes fit's frames past the part's end included. Failure when
// the video can't be read, no container takes its streams, the parts can't be copied as fit asks
// (see inexact) or the video's own decoding times don't rise, where a copy would lose a packet;
// what was written may remain. Every packet handed to the container goes into digest. Where the
// caller has the video open with its streams probed, the write reads that, from wherever it stands.
Result<QList<TimeRange>> write(const QString& video, const QList<TimeRange>& parts, Tracks tracks,
                               const QString& path, const QString& extension, Fit fit,
                               PacketDigest& digest,
                               std::optional<MediaFile> opened = std::nullopt);

// The failure of a write whose parts can't be copied as its fit asks, which encoding can still
// write: a part that starts where no keyframe shows (before it, only frames that the video hides),
// that lies past the picture's end, where its last frame must be held, or whose sound stops short
// where silence of its codec can't be made.
bool inexact(const Error& error);

} // namespace streamcopy
