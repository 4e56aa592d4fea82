/*
 * Turns spring physics and a Bézier ease-out into easing curves with durations, and tracks which
 * animation is current. Each preset is built on first use and then shared by reference. Scopes
 * form a chain through their outer pointers, with a global pointing at the innermost, so they must
 * end in the reverse order of their creation. The remaining functions are plain arithmetic for
 * overlays, drags and flings.
 */
#include "core/motion.h"

#include "platform/settings.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const MotionScope* innermost = nullptr;

struct Spring {
    double response;
    double damping;
};

constexpr Spring snappySpring{0.28, 1.0};
constexpr Spring smoothSpring{0.38, 1.0};
constexpr Spring settleSpring{0.42, 0.86};

// Position of a unit-mass spring released at 0 towards 1, t seconds after release.
double springPosition(const Spring& spring, double t) {
    // The response is the period of the undamped spring: 0.28 s gives about 22.4 radians per
    // second.
    const double omega = 2 * std::numbers::pi / spring.response;
    // Critical damping needs its own formula, since the ringing frequency below would be 0 and is
    // divided by.
    if (spring.damping >= 1)
        return 1 - (1 + omega * t) * std::exp(-omega * t);
    const double decay = spring.damping * omega;
    const double ringing = omega * std::sqrt(1 - spring.damping * spring.damping);
    return 1 -
           std::exp(-decay * t) * (std::cos(ringing * t) + decay / ringing * std::sin(ringing * t));
}

// The time after which the spring stays within 0.1 % of its target.
double settlingTime(const Spring& spring) {
    // Scans five seconds in 1 ms steps and keeps the last moment outside the tolerance. Stopping
    // at the first moment inside it would be wrong for a spring that overshoots. The snappy spring
    // gives about 0.412 s.
    constexpr double step = 0.001;
    double last = 0;
    for (double t = 0; t < 5; t += step) {
        if (std::fabs(1 - springPosition(spring, t)) >= 0.001)
            last = t;
    }
    return last + step;
}

// QEasingCurve takes a bare function pointer, which can carry no data, so the spring is a template
// argument.
template <const Spring& S> qreal springCurve(qreal progress) {
    static const double duration = settlingTime(S);
    // At the end the spring is still up to 0.1 % off, so the last value is set to exactly 1.
    return progress >= 1 ? 1.0 : springPosition(S, progress * duration);
}

template <const Spring& S> Animation springAnimation() {
    QEasingCurve curve;
    curve.setCustomType(&springCurve<S>);
    const auto duration = std::chrono::milliseconds(std::lround(settlingTime(S) * 1000));
    return {curve, duration};
}

Animation easeOut(std::chrono::milliseconds duration) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return {curve, duration};
}

} // namespace

double Animation::shareAt(TimePoint start, TimePoint now) const {
    // Without a duration the animation is already over; this also avoids dividing by zero.
    if (duration.count() <= 0)
        return 1;
    const std::chrono::duration<double> elapsed = now - start;
    return std::clamp(elapsed / std::chrono::duration<double>(duration), 0.0, 1.0);
}

namespace Motion {

using namespace std::chrono_literals;

const Animation& snappy() {
    static const Animation animation = springAnimation<snappySpring>();
    return animation;
}

const Animation& smooth() {
    static const Animation animation = springAnimation<smoothSpring>();
    return animation;
}

const Animation& settle() {
    static const Animation animation = springAnimation<settleSpring>();
    return animation;
}

const Animation& fade() {
    static const Animation animation = easeOut(160ms);
    return animation;
}

const Animation& reduced() {
    static const Animation animation = easeOut(120ms);
    return animation;
}

bool reduceMotion() {
    return Settings::current().boolean(QStringLiteral("reduceMotion")).value_or(false);
}

Animation resolved(const Animation& animation) {
    return reduceMotion() ? reduced() : animation;
}

std::optional<Animation> current() {
    if (!innermost)
        return std::nullopt;
    return innermost->animation();
}

} // namespace Motion

// The outer scope is remembered before the body replaces it. The setting is read here, so a change
// during the scope does not affect it.
MotionScope::MotionScope(const Animation& animation)
    : m_animation(Motion::resolved(animation)), m_outer(innermost) {
    innermost = this;
}

MotionScope::~MotionScope() {
    innermost = m_outer;
}

MaterializeLook materialize(double progress) {
    if (Motion::reduceMotion())
        return {1, 0, progress};
    return {0.92 + 0.08 * progress, (1 - progress) * 6, progress};
}

// With limit 100 and dimension 400, a drag to 200 is 100 over and shows at 100 + 22000 / 455,
// about 148.
double rubberBand(double x, double limit, double dimension) {
    if (std::fabs(x) <= limit)
        return x;
    const double over = std::fabs(x) - limit;
    const double result = limit + (over * dimension * 0.55) / (over * 0.55 + dimension);
    return std::copysign(result, x);
}

double projectedOffset(double velocity, double decelerationRate) {
    return (velocity / 1000) * decelerationRate / (1 - decelerationRate);
}
