#pragma once

#include <QEasingCurve>

#include <chrono>
#include <optional>
#include <utility>

// How a state change animates: an easing curve over a duration (for QVariantAnimation).
struct Animation {
    QEasingCurve easing;
    std::chrono::milliseconds duration{0};

    using TimePoint = std::chrono::steady_clock::time_point;
    // The share of the duration gone by from start to now, from 0 to 1: 1 at once without one.
    double shareAt(TimePoint start, TimePoint now) const;
    // The eased value at that share.
    double easedAt(TimePoint start, TimePoint now) const {
        return easing.valueForProgress(shareAt(start, now));
    }

    bool operator==(const Animation&) const = default;
};

// The application's animation presets. While Reduce Motion is on, every animation becomes a
// short plain ease-out. Main thread only.
namespace Motion {

// Springs as easing curves that run until the spring has settled.
const Animation& snappy(); // response 0.28 s, critically damped
const Animation& smooth(); // response 0.38 s, critically damped
const Animation& settle(); // response 0.42 s, damping fraction 0.86: a slight overshoot
const Animation& fade();   // ease-out, 0.16 s
// What every animation becomes while Reduce Motion is on: ease-out, 0.12 s.
const Animation& reduced();

// The application setting "reduceMotion" (Qt exposes no desktop setting for it). Read anew on
// every use, so turning it on or off applies to the next animation.
bool reduceMotion();
Animation resolved(const Animation& animation);

// The resolved animation of the innermost withMotion() scope; none outside every scope. Views
// read it in their change handlers to decide how to animate.
std::optional<Animation> current();

} // namespace Motion

// Makes an animation, resolved when the scope begins, the current one while the scope lives.
class MotionScope {
public:
    explicit MotionScope(const Animation& animation);
    ~MotionScope();
    MotionScope(const MotionScope&) = delete;
    MotionScope& operator=(const MotionScope&) = delete;

    const Animation& animation() const { return m_animation; }
    const MotionScope* outer() const { return m_outer; }

private:
    Animation m_animation;
    const MotionScope* m_outer;
};

// Runs change with the animation current and passes on its result (or its exception).
template <class F> decltype(auto) withMotion(const Animation& animation, F&& change) {
    MotionScope scope(animation);
    return std::forward<F>(change)();
}

// How an appearing or disappearing overlay is drawn at a point of its transition (0 = absent,
// 1 = present): it grows from 92 % size, sharpens from a 6-point blur and fades in. With Reduce
// Motion on it only fades.
struct MaterializeLook {
    double scale = 1;
    double blurRadius = 0;
    double opacity = 1;

    bool operator==(const MaterializeLook&) const = default;
};
MaterializeLook materialize(double progress);

// A drag past limit moves the content less and less, never more than dimension beyond it.
double rubberBand(double x, double limit, double dimension);
// How far a fling at velocity (points per second) carries the content before it stops.
double projectedOffset(double velocity, double decelerationRate = 0.998);
