#pragma once

#include "core/time_range.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// An edit as a player plays it: the pictures of its pieces one after another, and a soundtrack
// made for the whole timeline that plays in place of the pieces' own sound.
struct PlayerEdit {
    struct Piece {
        QString file;
        TimeRange source;
        // Clockwise degrees its file says to turn its picture by.
        int rotation = 0;

        bool operator==(const Piece&) const = default;
    };

    QList<Piece> pieces;
    // The soundtrack's parts, one after another: the pieces' own sound and the lanes.
    QList<Piece> soundtrack;
    // The lanes' sound alone, for while the pieces' own sound is switched off; empty when the
    // edit has no own sound to switch.
    QList<Piece> laneSoundtrack;
    // The lanes' sound alone plays.
    bool ownSoundOff = false;

    // The same pictures and sound files, whichever soundtrack plays.
    bool sameSources(const PlayerEdit& other) const {
        return pieces == other.pieces && soundtrack == other.soundtrack &&
               laneSoundtrack == other.laneSoundtrack;
    }
    bool operator==(const PlayerEdit&) const = default;
};

// A player of one media file, as the video controller drives it. Every call returns at once; what
// the player reports comes back as signals on the thread that made it. Main thread only.
class Player : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads the file, paused at its start. Reports loaded() or failed() once.
    virtual void open(const QString& path) = 0;
    // Plays the edit, or the opened file itself when there is none, from the time on, running or
    // paused. Only once the file is loaded; failed() when the new source can't be played. An edit
    // of the same sources as the one playing only switches to its soundtrack, where it plays.
    virtual void replace(const std::optional<PlayerEdit>& edit, double at, bool running) = 0;
    // Runs at the rate, with the pitch kept.
    virtual void start(float rate) = 0;
    virtual void pause() = 0;
    // Changes the rate of a running player; a paused one keeps it for the next start.
    virtual void setRate(float rate) = 0;
    // Moves to the time: exactly when tolerance is 0, else to any frame within tolerance on either
    // side that is cheaper to reach.
    virtual void seek(double seconds, double tolerance) = 0;
    // Playback pauses by itself on reaching the time; none plays on to the end.
    virtual void setEnd(std::optional<double> seconds) = 0;
    virtual void setMuted(bool muted) = 0;

    // The time of the frame playing now, or the target of the last seek until the frame it
    // shows is known.
    virtual double position() const = 0;
    // Whether it is running rather than paused.
    virtual bool isRunning() const = 0;
    // Whether it stopped by itself at the end of what it plays, or at the end set, and has not
    // been moved since. There a start runs only past an end set and lifted since; at the end of
    // what it plays it stays where it is.
    virtual bool isAtEnd() const = 0;

signals:
    // The file is open; its length in seconds, not necessarily finite or positive.
    void loaded(double duration);
    // The file can't be opened or played on.
    void failed();
    // It started or paused, also by itself at the end.
    void runningChanged(bool running);
    // Paused, after a seek has arrived or a pause has taken hold: the frame on screen starts at
    // the time. A seek lands on a frame that may start a little before or after its target.
    void frameShown(double seconds);
};
