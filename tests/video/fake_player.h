#pragma once

#include "media/player.h"

#include <QList>

// A player without sound or picture: it keeps what the controller asks of it, and a test makes
// it report as a real player would.
class FakePlayer final : public Player {
public:
    struct Seek {
        double seconds;
        double tolerance;

        bool operator==(const Seek&) const = default;
    };

    QString opened;
    bool running = false;
    float rate = 1;
    int starts = 0;
    int pauses = 0;
    QList<Seek> seeks;
    std::optional<double> end;
    bool muted = false;
    double at = 0;
    bool atEnd = false;

    struct Replacement {
        std::optional<PlayerEdit> edit;
        double at;
        bool running;

        bool operator==(const Replacement&) const = default;
    };
    QList<Replacement> replacements;

    void open(const QString& path) override { opened = path; }
    void replace(const std::optional<PlayerEdit>& edit, double seconds, bool run) override {
        replacements.append({edit, seconds, run});
        at = seconds;
        running = run;
        atEnd = false;
    }
    void start(float startRate) override {
        running = true;
        rate = startRate;
        ++starts;
    }
    void pause() override {
        running = false;
        ++pauses;
    }
    void setRate(float newRate) override { rate = newRate; }
    void seek(double seconds, double tolerance) override {
        seeks.append({seconds, tolerance});
        at = seconds;
        atEnd = false;
    }
    void setEnd(std::optional<double> seconds) override { end = seconds; }
    void setMuted(bool mute) override { muted = mute; }
    double position() const override { return at; }
    bool isRunning() const override { return running; }
    bool isAtEnd() const override { return atEnd; }

    // --- What the player reports.

    void load(double duration) { emit loaded(duration); }
    void breakDown() { emit failed(); }
    // Paused, the frame a seek or the pause left on screen starts at the time.
    void show(double seconds) {
        at = seconds;
        emit frameShown(seconds);
    }
    // Pauses by itself, at the end of the file or of a range, at the given time.
    void stopAt(double seconds) {
        at = seconds;
        running = false;
        atEnd = true;
        emit runningChanged(false);
    }
};
