#pragma once

#include "core/time_range.h"
#include "model/edit_state.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What probing found of one file that an edit uses.
struct MediaFacts {
    bool hasVideo = false;
    bool hasAudio = false;
    // The picture's display size, before rotation.
    QSizeF size = {};
    // Clockwise degrees that turn the stored picture upright: 0, 90, 180 or 270.
    int rotation = 0;
    // Where the sound stops, in seconds; 0 when the file doesn't say.
    double soundEnd = 0;
    // Where the player's timeline of the file starts, in the file's own seconds: the edit's
    // times of the file count from here, the plan's are the file's own.
    double timelineStart = 0;

    // The picture's size once turned upright.
    QSizeF uprightSize() const;

    bool operator==(const MediaFacts&) const = default;
};

// One segment of the edit, placed on the timeline.
struct CompositionPiece {
    QString file = {};
    // In the file's own times.
    TimeRange source = {};
    // Where the piece begins on the edited timeline.
    double start = 0;
    bool hasVideo = false;
    // The piece's own sound plays: the file has sound and the video's sound is on.
    bool hasSound = false;
    QSizeF size = {};
    int rotation = 0;
    // Where the upright picture goes in the render frame: scaled to fit without cropping and
    // centred. Empty for a piece without video.
    QRectF fit = {};

    double length() const { return source.duration(); }
    bool operator==(const CompositionPiece&) const = default;
};

// A change of gain over a stretch of the timeline.
struct VolumeRamp {
    double start = 0;
    double length = 0;
    float from = 0;
    float to = 0;

    bool operator==(const VolumeRamp&) const = default;
};

// One clip of the audio lane as it plays: cut at the end of the timeline, its fades no longer
// than half of what plays.
struct LaneClip {
    QString file = {};
    // Where the sound begins in the file, in its own times.
    double sourceStart = 0;
    // Where it begins on the timeline, and for how long it plays.
    double start = 0;
    double length = 0;
    float volume = 1;
    // The fade in first, then the fade out; only those longer than nothing.
    QList<VolumeRamp> ramps = {};

    double end() const { return length + start; }
    bool operator==(const LaneClip&) const = default;
};

// A track of lane clips that never overlap; clips touching within a millisecond share one.
struct MusicLane {
    QList<LaneClip> clips = {};
    // Where the lane's last clip ends.
    double end = 0;

    bool operator==(const MusicLane&) const = default;
};

// An edit made ready to play or export as one video: its pieces in play order, the lanes of its
// audio clips and the frame every picture is fitted into. A plain value that both the player and
// the exporter build from, so that what plays is what is written.
struct CompositionPlan {
    QList<CompositionPiece> pieces = {};
    QList<MusicLane> lanes = {};
    // The pieces' own sound plays: the video's sound is neither detached nor switched off.
    bool ownSound = false;
    // The length of the edited timeline: the pieces' lengths added in order.
    double duration = 0;
    // The frame of the first piece with video: its upright size to the nearest whole unit (halves
    // up); empty without video.
    QSize renderSize = {};
    // The pieces differ in size or rotation, so each must be scaled into the render frame.
    bool needsFitting = false;

    // The files whose facts the plan needs, each once, in the order they first appear: each
    // segment's (the video's own for a segment without a file), then each audio clip's unless the
    // audio lane is off.
    static QStringList files(const QString& video, const EditState& edit);
    // The plan of edit over the video at video. A file missing from facts is treated as one
    // without picture or sound; the caller probes files() first and reports what fails to open.
    static CompositionPlan of(const QString& video, const EditState& edit,
                              const QHash<QString, MediaFacts>& facts);

    // The render size for an encoder that needs even dimensions: an odd one grows by one line,
    // which stays black, so that no picture is scaled again. Empty without video.
    QSize encoderSize() const;

    bool operator==(const CompositionPlan&) const = default;
};
