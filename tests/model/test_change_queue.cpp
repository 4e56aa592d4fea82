// The serial change queue: order, one step at a time, the pending count and the delayed busy flag.
#include "change_fixtures.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

using namespace std::chrono_literals;
using changefixtures::drained;

// Steps are coroutines that the engine starts from the event loop, never inside enqueue(). The
// tests therefore queue first, then let drained() run the loop until the queue is empty, and only
// then look at what happened.
class TestChangeQueue : public QObject {
    Q_OBJECT
private slots:
    void stepsRunOneAtATimeInOrder();
    void aStepAppendedAfterDrainingRunsToo();
    void quickWorkNeverShowsSaving();
    void savingRisesAfterTheDelayAndFallsWhenDone();
};

void TestChangeQueue::stepsRunOneAtATimeInOrder() {
    GalleryModel model;
    QStringList log;
    QList<int> pendingAtStart;
    for (int step = 1; step <= 3; ++step) {
        // step is captured by value, since the loop variable has gone by the time the lambda runs.
        model.changes().engine().enqueue([&, step]() -> QCoro::Task<> {
            // The running step still counts as pending, so the three steps see 3, 2 and 1.
            pendingAtStart.append(model.changes().engine().pendingSteps());
            log.append(QStringLiteral("start %1").arg(step));
            // The main thread is free meanwhile; the next step must still wait.
            auto wait = sleepFor(30ms);
            co_await wait;
            log.append(QStringLiteral("end %1").arg(step));
        });
    }
    QCOMPARE(model.changes().engine().pendingSteps(), 3);
    QVERIFY2(log.isEmpty(), "a step began before the caller returned to the event loop");

    QVERIFY(drained(model));
    QCOMPARE(log, QStringList({"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
    QCOMPARE(pendingAtStart, QList<int>({3, 2, 1}));
    QCOMPARE(model.changes().engine().pendingSteps(), 0);
}

void TestChangeQueue::aStepAppendedAfterDrainingRunsToo() {
    GalleryModel model;
    int ran = 0;
    auto step = [&ran]() -> QCoro::Task<> {
        ++ran;
        co_return;
    };
    // Queues the same step again once the queue has run dry, so the engine has to start afresh.
    model.changes().engine().enqueue(step);
    QVERIFY(drained(model));
    model.changes().engine().enqueue(step);
    QVERIFY(drained(model));
    QCOMPARE(ran, 2);
}

void TestChangeQueue::quickWorkNeverShowsSaving() {
    testing::ManualClock clock;
    GalleryModel model;
    bool sawSaving = false;
    // willChange comes before the change, when isSaving() still gives the old value. The queued
    // connection reads it on a later turn of the loop.
    connect(
        &model, &GalleryModel::willChange, &model, [&] { sawSaving |= model.changes().isSaving(); },
        Qt::QueuedConnection);
    model.changes().engine().enqueue([]() -> QCoro::Task<> { co_return; });
    QVERIFY(drained(model));
    // Past the moment the delayed check wakes.
    clock.advance(150ms);
    QCoreApplication::processEvents();
    QVERIFY(!sawSaving);
    QVERIFY(!model.changes().isSaving());
}

void TestChangeQueue::savingRisesAfterTheDelayAndFallsWhenDone() {
    testing::ManualClock clock;
    GalleryModel model;
    bool stepStarted = false;
    bool stepDone = false;
    model.changes().engine().enqueue([&]() -> QCoro::Task<> {
        stepStarted = true;
        auto wait = sleepFor(600ms);
        co_await wait;
        stepDone = true;
    });
    // The step must be asleep before the clock moves, or its 600 ms would start late.
    QTRY_VERIFY(stepStarted);
    // The flag rises at 150 ms: not at 149, but one more is enough. Another 450 make 600, when the
    // step ends.
    clock.advance(149ms);
    QVERIFY(!model.changes().isSaving());
    clock.advance(1ms);
    QVERIFY(model.changes().isSaving());
    QVERIFY(!stepDone);
    clock.advance(450ms);
    QVERIFY(drained(model));
    QVERIFY(stepDone);
    QVERIFY(!model.changes().isSaving());
}

MORVANE_TEST_MAIN(TestChangeQueue)
#include "test_change_queue.moc"
