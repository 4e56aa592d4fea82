#include "platform/allocator.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

class TestHeapTrimmer : public QObject {
    Q_OBJECT
private slots:
    void requestsOfAWhileMakeOneTrimAfterTheSpacing();
    void requestAfterATrimStartedMakesAnother();
    void heldTrimRunsALingerAfterTheLastRelease();
    void holdWithinTheLingerStartsItAgain();
    void lingerWithoutARequestTrimsNothing();
    void trimsAfterAnEncodeRunWhileHeld();
};

namespace {

constexpr auto spacing = 1000ms;
constexpr auto linger = 60000ms;

struct Counted {
    std::shared_ptr<std::atomic<int>> trims = std::make_shared<std::atomic<int>>(0);
    HeapTrimmer trimmer{[trims = trims] { ++*trims; }, spacing, linger};

    // The trims run so far, once those started have ended.
    int done() const {
        QThreadPool::globalInstance()->waitForDone();
        return trims->load();
    }
};

} // namespace

void TestHeapTrimmer::requestsOfAWhileMakeOneTrimAfterTheSpacing() {
    testing::ManualClock clock;
    Counted counted;
    counted.trimmer.request();
    clock.advance(400ms);
    counted.trimmer.request();
    counted.trimmer.request();
    QCOMPARE(clock.pending(), 1);
    clock.advance(spacing - 400ms - 1ms);
    QCOMPARE(counted.trims->load(), 0);
    clock.advance(1ms);
    QTRY_COMPARE(counted.trims->load(), 1);
    QCOMPARE(clock.pending(), 0);
}

void TestHeapTrimmer::requestAfterATrimStartedMakesAnother() {
    testing::ManualClock clock;
    Counted counted;
    for (int expected = 1; expected <= 3; ++expected) {
        counted.trimmer.request();
        clock.advance(spacing);
        QTRY_COMPARE(counted.trims->load(), expected);
    }
    clock.advance(10 * spacing);
    QCOMPARE(clock.pending(), 0);
    QCOMPARE(counted.trims->load(), 3);
}

// Two holders overlap; the trim asked for under them waits until a linger after the second lets
// go, and runs once.
void TestHeapTrimmer::heldTrimRunsALingerAfterTheLastRelease() {
    testing::ManualClock clock;
    Counted counted;
    counted.trimmer.hold();
    counted.trimmer.request();
    counted.trimmer.hold();
    clock.advance(spacing);
    counted.trimmer.request();
    clock.advance(10 * spacing);
    counted.trimmer.release();
    clock.advance(10 * linger);
    QCOMPARE(counted.done(), 0);
    counted.trimmer.release();
    clock.advance(linger - 1ms);
    QCOMPARE(counted.done(), 0);
    clock.advance(1ms);
    QCOMPARE(counted.done(), 1);
    // Past the linger, requests trim after the spacing again.
    counted.trimmer.request();
    clock.advance(spacing);
    QCOMPARE(counted.done(), 2);
    QCOMPARE(clock.pending(), 0);
}

// The next video opened soon after the last closed keeps the heaps as they are: the linger of the
// earlier release ends nothing.
void TestHeapTrimmer::holdWithinTheLingerStartsItAgain() {
    testing::ManualClock clock;
    Counted counted;
    counted.trimmer.hold();
    counted.trimmer.release();
    counted.trimmer.request();
    clock.advance(linger / 2);
    counted.trimmer.hold();
    clock.advance(linger / 4);
    counted.trimmer.release();
    clock.advance(linger / 4);
    QCOMPARE(counted.done(), 0);
    clock.advance(linger * 3 / 4 - 1ms);
    QCOMPARE(counted.done(), 0);
    clock.advance(1ms);
    QCOMPARE(counted.done(), 1);
}

void TestHeapTrimmer::lingerWithoutARequestTrimsNothing() {
    testing::ManualClock clock;
    Counted counted;
    counted.trimmer.hold();
    counted.trimmer.release();
    clock.advance(2 * linger);
    QCOMPARE(counted.done(), 0);
    QCOMPARE(clock.pending(), 0);
}

// An encode of a large picture frees far more than a player's decoder takes again: its trim runs
// a spacing after it, whatever the players hold, once for the requests of a while, and leaves the
// requests held back waiting for their linger.
void TestHeapTrimmer::trimsAfterAnEncodeRunWhileHeld() {
    testing::ManualClock clock;
    Counted counted;
    counted.trimmer.hold();
    counted.trimmer.request();
    counted.trimmer.requestDespiteHolds();
    clock.advance(spacing / 2);
    counted.trimmer.requestDespiteHolds();
    clock.advance(spacing / 2 - 1ms);
    QCOMPARE(counted.done(), 0);
    clock.advance(1ms);
    QCOMPARE(counted.done(), 1);
    clock.advance(10 * linger);
    QCOMPARE(counted.done(), 1);
    counted.trimmer.release();
    clock.advance(linger);
    QCOMPARE(counted.done(), 2);
    QCOMPARE(clock.pending(), 0);
}

MORVANE_TEST_MAIN(TestHeapTrimmer)
#include "test_heap_trimmer.moc"
