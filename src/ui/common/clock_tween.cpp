/*
 * Computes a number from two ends, a start time and an animation whenever it is asked, and stores
 * no current value. moveTo() and run() both go through start(), which replaces all four and sees
 * that a frame is pending.
 */
#include "ui/common/clock_tween.h"

ClockTween::ClockTween(double value, QObject* parent)
    : QObject(parent), m_from(value), m_to(value) {}

double ClockTween::value() const {
    return m_from + (m_to - m_from) * m_animation.easedAt(m_start, Clock::current().now());
}

bool ClockTween::isMoving() const {
    return m_animation.shareAt(m_start, Clock::current().now()) < 1;
}

void ClockTween::moveTo(double target, const Animation& motion, std::chrono::milliseconds delay) {
    if (target == m_to && (isMoving() || value() == target))
        return;
    // value() is read before start() replaces the ends, so a change of target halfway goes on from
    // what shows.
    start(value(), target, motion, delay);
}

void ClockTween::run(double from, double target, const Animation& motion) {
    start(from, target, motion, std::chrono::milliseconds(0));
}

void ClockTween::jumpTo(double target) {
    m_from = m_to = target;
    m_animation = {};
    emit moved();
}

void ClockTween::start(double from, double target, const Animation& motion,
                       std::chrono::milliseconds delay) {
    m_from = from;
    m_to = target;
    m_animation = Motion::resolved(motion);
    m_start = Clock::current().now() + delay;
    scheduleFrame();
}

void ClockTween::scheduleFrame() {
    if (m_frameDue)
        return;
    m_frameDue = true;
    Clock::current().callAfter(frameInterval, this, [this] { frame(); });
}

void ClockTween::frame() {
    m_frameDue = false;
    // Read before the signal: if the end came while listeners ran, a later check would stop the
    // ticks with the final value unannounced.
    const bool moving = isMoving();
    emit moved();
    if (moving)
        scheduleFrame();
}
