#pragma once

#include "model/edit_state.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The one video open in the viewer, as the model and the views see it: its player, playhead,
// selections and the start of a clip cut. The video layer above the model implements it; the
// model makes one through the maker the application installs (VideoEditing::VideoMaker) and
// drops it before it shows anything else.
//
// The edit of a video has one owner, the model's record of sequences: the open video only plays
// what apply() last gave it and never changes its edit on its own. Main thread only.
class OpenVideo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString url() const = 0;

    // --- Playback.

    // Seconds on the edited timeline.
    virtual double playhead() const = 0;
    // Length of the edited timeline; 0 until the file is loaded.
    virtual double duration() const = 0;
    // Length of the file itself; 0 until it is loaded.
    virtual double sourceDuration() const = 0;
    // The user has played or scrubbed this video.
    virtual bool engaged() const = 0;
    virtual bool isPlaying() const = 0;
    // The file can't be loaded or played.
    virtual bool failed() const = 0;
    virtual float speed() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;
    // Moves the playhead by seconds, backwards when negative.
    virtual void skip(double seconds) = 0;
    // The rate used whenever playback starts.
    virtual void setSpeed(float speed) = 0;

    // --- The edit and the selections on it.

    // The edit playing now: the last one applied, or the whole file as loaded.
    virtual EditState edit() const = 0;
    // Plays the edit from now on, from the same playhead; keepingSelection keeps the selected
    // segment and audio clip where the edit still has them. False when it applied nothing.
    virtual bool apply(const EditState& edit, bool keepingSelection) = 0;
    // Selecting a segment clears the audio clip's selection, and the other way round.
    virtual std::optional<QUuid> selectedSegment() const = 0;
    virtual void selectSegment(std::optional<QUuid> segment) = 0;
    virtual std::optional<QUuid> selectedAudio() const = 0;
    virtual void selectAudio(std::optional<QUuid> clip) = 0;
    // The clip range chosen on the timeline, in the file's seconds; saving it clears it.
    virtual const std::optional<TimeRange>& selection() const = 0;
    virtual void setSelection(std::optional<TimeRange> range) = 0;
    // Where a clip cut the user has begun starts, in seconds.
    virtual std::optional<double> cutStart() const = 0;
    virtual void setCutStart(std::optional<double> seconds) = 0;

    // Makes the video inert before the model drops it: it stops playing and reports nothing more.
    virtual void tearDown() = 0;

signals:
    // Sent before any value above but the playhead changes.
    void willChange();
    // Sent each time the player reports a new playhead; the model passes these on to views at
    // most once per screen frame.
    void playheadMoved();
};
