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

    bool operator==(const EditState&) const = default;
};
