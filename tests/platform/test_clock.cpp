#include "platform/clock.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <QThread>

#include <optional>

using namespace std::chrono_literals;

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void realTimerStartedFromAnotherThreadRunsOnTheContextsThread();
    void realTimerNeverFiresEarly();
    void manualClockRunsWhatFallsDueInTimeOrder();
};

void TestClock::realTimerStartedFromAnotherThreadRunsOnTheContextsThread() {
    QObject context;
    QThread* ranOn = nullptr;
    // The asking thread ends at once: a timer started on it would never fire.
    std::unique_ptr<QThread> asker(QThread::create([&] {
        Clock::current().callAfter(1ms, &context, [&] { ranOn = QThread::currentThread(); });
    }));
    asker->start();
    QVERIFY(asker->wait(10000));
    QTRY_COMPARE(ranOn, QThread::currentThread());
}

// A timed message stays its whole time, and a sleep runs it: the real clock never fires early.
void TestClock::realTimerNeverFiresEarly() {
    QObject context;
    const Clock::TimePoint start = Clock::current().now();
    std::optional<Clock::TimePoint> fired;
    Clock::current().callAfter(50ms, &context, [&] { fired = Clock::current().now(); });
    QTRY_VERIFY(fired);
    QVERIFY(*fired - start >= 50ms);
}

void TestClock::manualClockRunsWhatFallsDueInTimeOrder() {
    testing::ManualClock clock;
    const Clock::TimePoint start = clock.now();
    QObject context;
    QStringList log;
    const auto note = [&](const QString& what) {
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
        log.append(QStringLiteral("%1 at %2").arg(what).arg(at.count()));
    };
    clock.callAfter(30ms, &context, [&] { note("late"); });
    clock.callAfter(10ms, &context, [&] {
        note("early");
        // Started while time moves on, and due within the same advance.
        clock.callAfter(5ms, &context, [&] { note("follows"); });
    });
    auto* gone = new QObject;
    clock.callAfter(20ms, gone, [&] { note("gone"); });
    delete gone;

    clock.advance(29ms);
    QCOMPARE(log, QStringList({"early at 10", "follows at 15"}));
    QCOMPARE(clock.now() - start, 29ms);
    clock.advance(1ms);
    QCOMPARE(log, QStringList({"early at 10", "follows at 15", "late at 30"}));
}

MORVANE_TEST_MAIN(TestClock)
#include "test_clock.moc"
