#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// The time that the application's timed waits run on: how long a message stays, the delay
// before a save, how often a file is asked for its date. The process runs on the real clock,
// with precise Qt timers; a test installs one of its own to move time on without waiting.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    // Any thread may call these.
    virtual TimePoint now() const = 0;
    // Calls the action on the context's thread once the time has passed; never after the
    // context is gone.
    virtual void callAfter(std::chrono::milliseconds after, QObject* context,
                           std::function<void()> action) = 0;

    static Clock& current();
    // The clock of the whole process from now on; none puts back the real one. Timers already
    // started stay on the clock that started them.
    static void install(Clock* clock);
};
