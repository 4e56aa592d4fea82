/*
 * Keeps a test's time as a plain value: callAfter queues timers against it, and advance takes them
 * off one by one through takeDue, which also sets the time that each action sees.
 */
#include "support/manual_clock.h"

#include <algorithm>
#include <tuple>

namespace testing {

ManualClock::ManualClock() : m_now(std::chrono::steady_clock::now()) {
    Clock::install(this);
}

ManualClock::~ManualClock() {
    Clock::install(nullptr);
}

Clock::TimePoint ManualClock::now() const {
    QMutexLocker locker(&m_lock);
    return m_now;
}

void ManualClock::callAfter(std::chrono::milliseconds after, QObject* context,
                            std::function<void()> action) {
    QMutexLocker locker(&m_lock);
    m_timers.push_back({m_now + after, m_started++, context, std::move(action)});
}

void ManualClock::advance(std::chrono::milliseconds by) {
    const TimePoint until = now() + by;
    // The lock is free while an action runs, so it may call now() or callAfter(); a timer it
    // starts within the limit runs in this same advance.
    while (std::optional<Timer> timer = takeDue(until)) {
        if (timer->context)
            timer->action();
    }
    QMutexLocker locker(&m_lock);
    m_now = until;
}

int ManualClock::pending() const {
    QMutexLocker locker(&m_lock);
    return int(m_timers.size());
}

std::optional<ManualClock::Timer> ManualClock::takeDue(TimePoint limit) {
    QMutexLocker locker(&m_lock);
    const auto first =
        std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
            // Timers due at the same time run in the order they were started.
            return std::tie(a.due, a.order) < std::tie(b.due, b.order);
        });
    if (first == m_timers.end() || first->due > limit)
        return std::nullopt;
    Timer timer = std::move(*first);
    m_timers.erase(first);
    m_now = timer.due;
    return timer;
}

} // namespace testing
