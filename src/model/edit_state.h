#pragma once

#include "core/time_range.h"
#include "platform/file_stamp.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The edit of one video as the model keeps and records it: plain values, copied whole. Equality
// includes the ids, so two pieces over the same source are still different pieces.

// One piece of the edited video.
struct Segment {
    // The file the piece comes from; none means the edited video itself.
    std::optional<QString> url = std::nullopt;
    // The part of that file that plays, in the file's own seconds.
    TimeRange source = {};
    // How far trimming may extend the source's end: the length of another file; none means the
    // edited video's own length.
    std::optional<double> limit = std::nullopt;
    QUuid id = QUuid::createUuid();
    // The piece's file as it was when the piece came into the edit, and for a still movie its
    // photo's. None for a piece of the edited video itself, whose stamp is the edit's, and for
    // pieces kept before files were stamped, which are taken as they are.
    std::optional<FileStamp> stamp = std::nullopt;
    // The photo a still movie was made of, which makes the movie again when the cache lost it.
    std::optional<QString> photo = std::nullopt;

    double length() const { return source.end - source.start; }
    // The file whose stamp the piece keeps.
    QString stampedFile(const QString& video) const { return photo.value_or(url.value_or(video)); }
    // The stamp a clip of the piece's sound keeps. A still movie's sound, silence, names the
    // movie, whose stamp is the photo's, so it keeps none.
    std::optional<FileStamp> soundStamp() const { return photo ? std::nullopt : stamp; }
    // The same piece under a new id, over the given source when there is one.
    Segment copy(std::optional<TimeRange> newSource = std::nullopt) const {
        Segment made = *this;
        made.id = QUuid::createUuid();
        if (newSource)
            made.source = *newSource;
        return made;
    }

    bool operator==(const Segment&) const = default;
};

// One clip on the audio lane.
struct AudioClip {
    // A music file, or the edited video itself for its own sound moved onto the lane.
    QString url;
    TimeRange source = {};
    // Where the clip begins on the edited video's timeline.
    double start = 0;
    // Linear gain, 1 = unchanged.
    float volume = 1;
    double fadeIn = 0;
    double fadeOut = 0;
    // The edited video's own sound, detached onto the lane.
    bool detached = false;
    QUuid id = QUuid::createUuid();
    // The file as it was when the clip came into the edit. None for the edited video's own sound,
    // for a still movie's (which has none) and for clips kept before files were stamped.
    std::optional<FileStamp> stamp = std::nullopt;

    double length() const { return source.end - source.start; }
    double end() const { return length() + start; }

    bool operator==(const AudioClip&) const = default;
};

struct EditState {
    QList<Segment> segments = {};
    QList<AudioClip> audio = {};
    // The video's own sound was detached onto the audio lane.
    bool videoAudioMuted = false;
    // The user switched the video lane's sound off.
    bool videoSoundOff = false;
    // The user switched the audio lane off.
    bool audioTrackOff = false;

    // The unedited state of a video of this length: the whole file as one piece.
    static EditState whole(double duration) {
        return EditState{{Segment{std::nullopt, TimeRange{0, duration}}}, {}};
    }

    // The file as it is: one piece of the whole file, no music, its own sound on.
    bool isWhole(double duration) const {
        if (segments.size() != 1 || !audio.isEmpty() || videoAudioMuted || videoSoundOff ||
            audioTrackOff)
            return false;
        const Segment& only = segments.first();
        return !only.url && !only.limit && only.source == TimeRange{0, duration};
    }

    // The same edit with every piece and clip of the file at from taken from to, and every still
    // movie of the photo at from made of to.
    EditState withFileMoved(const QString& from, const QString& to) const {
        EditState moved = *this;
        for (Segment& segment : moved.segments) {
            if (segment.url == from)
                segment.url = to;
            if (segment.photo == from)
                segment.photo = to;
        }
        for (AudioClip& clip : moved.audio) {
            if (clip.url == from)
                clip.url = to;
        }
        return moved;
    }

    bool operator==(const EditState&) const = default;
};
