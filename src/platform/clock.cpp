#include "platform/clock.h"

#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

class RealClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    void callAfter(std::chrono::milliseconds after, QObject* context,
                   std::function<void()> action) override {
        if (context->thread() == QThread::currentThread()) {
            start(after, context, std::move(action));
            return;
        }
        // A timer runs on the thread that starts it: start it on the context's.
        QMetaObject::invokeMethod(
            context,
            [after, context, action = std::move(action)]() mutable {
                start(after, context, std::move(action));
            },
            Qt::QueuedConnection);
    }

private:
    static void start(std::chrono::milliseconds after, QObject* context,
                      std::function<void()> action) {
        // A coarse timer may fire up to 5 % early; timed messages must stay their full time.
        QTimer::singleShot(after, Qt::PreciseTimer, context, std::move(action));
    }
};

std::atomic<Clock*> installed{nullptr};

} // namespace

Clock& Clock::current() {
    static RealClock real;
    Clock* clock = installed.load();
    return clock ? *clock : real;
}

void Clock::install(Clock* clock) {
    installed.store(clock);
}
