#pragma once

#include "core/motion.h"
#include "platform/clock.h"

#include <QObject>

#include <chrono>

// A number on its way to its target along an animation, resolved for Reduce Motion, on the
// application's Clock, so that it stands still under a test's clock until the test moves it on.
// It is asked for its value at the clock's time; while it moves it says so once a frame, so that
// what draws it can repaint, and at rest no timer runs. Main thread only.
class ClockTween final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds frameInterval{16};

    explicit ClockTween(double value = 0, QObject* parent = nullptr);

    double value() const;
    double target() const { return m_to; }
    bool isMoving() const;

    // Heads for target from where it is now, after the delay; nothing changes when it is
    // already there or on its way there.
    void moveTo(double target, const Animation& motion,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Runs from `from` to target anew, even when it stands at target: a bounce, a replay.
    void run(double from, double target, const Animation& motion);
    void jumpTo(double target);

signals:
    // Once a frame while it moves, and once more when it arrives.
    void moved();

private:
    void start(double from, double target, const Animation& motion,
               std::chrono::milliseconds delay);
    void scheduleFrame();
    void frame();

    double m_from;
    double m_to;
    Clock::TimePoint m_start;
    Animation m_animation;
    bool m_frameDue = false;
};
