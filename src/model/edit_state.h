#pragma once

#include <QList>
#include <QString>

#include <optional>

// The edit of one video as the model keeps and records it. The video editor grows these values
// with source ranges, trims and mix settings; the model needs the files they refer to.

// One piece of the edited video.
struct Segment {
    // The file the piece comes from; none means the edited video itself.
    std::optional<QString> url;

    bool operator==(const Segment&) const = default;
};

// One clip on the audio lane.
struct AudioClip {
    QString url;

    bool operator==(const AudioClip&) const = default;
};

struct EditState {
    QList<Segment> segments;
    QList<AudioClip> audio;
    bool videoAudioMuted = false;
    bool videoSoundOff = false;
    bool audioTrackOff = false;

    // The same edit with every piece and clip of the file at from taken from to.
    EditState withFileMoved(const QString& from, const QString& to) const {
        EditState moved = *this;
        for (Segment& segment : moved.segments) {
            if (segment.url == from)
                segment.url = to;
        }
        for (AudioClip& clip : moved.audio) {
            if (clip.url == from)
                clip.url = to;
        }
        return moved;
    }

    bool operator==(const EditState&) const = default;
};
