#pragma once

#include "platform/clock.h"

#include <QMutex>
#include <QPointer>

#include <optional>
#include <vector>

namespace testing {

// A clock whose time stands still until the test moves it on. Installed for its lifetime.
// advance() runs every action that falls due on the way, in the order of their times, on the
// calling thread, with now() at the action's own time: a test advances from the thread its
// timed objects live on.
class ManualClock final : public Clock {
public:
    ManualClock();
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    TimePoint now() const override;
    void callAfter(std::chrono::milliseconds after, QObject* context,
                   std::function<void()> action) override;

    void advance(std::chrono::milliseconds by);
    // The timers started and not yet run.
    int pending() const;

private:
    struct Timer {
        TimePoint due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    // The earliest timer due by the limit, taken off the list; none when there is none.
    std::optional<Timer> takeDue(TimePoint limit);

    mutable QMutex m_lock;
    TimePoint m_now;
    quint64 m_started = 0;
    std::vector<Timer> m_timers;
};

} // namespace testing
