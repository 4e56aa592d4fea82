#include "platform/clock.h"

#include <QReadWriteLock>
#include <QThread>
#include <QTimer>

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

// Every call goes through here, under a read lock, so that installing another clock waits
// for calls already inside the old one: a test's clock may go while workers still ask the
// time.
class InstalledClock final : public Clock {
public:
    TimePoint now() const override {
        QReadLocker locker(&m_lock);
        return m_clock ? m_clock->now() : m_real.now();
    }

    void callAfter(std::chrono::milliseconds after, QObject* context,
                   std::function<void()> action) override {
        QReadLocker locker(&m_lock);
        Clock& clock = m_clock ? *m_clock : m_real;
        clock.callAfter(after, context, std::move(action));
    }

    void install(Clock* clock) {
        QWriteLocker locker(&m_lock);
        m_clock = clock;
    }

private:
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    RealClock m_real;
    Clock* m_clock = nullptr;
};

InstalledClock& installed() {
    static InstalledClock clock;
    return clock;
}

} // namespace

Clock& Clock::current() {
    return installed();
}

void Clock::install(Clock* clock) {
    installed().install(clock);
}
