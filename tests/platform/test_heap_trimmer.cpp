#include "platform/allocator.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

class TestHeapTrimmer : public QObject {
    Q_OBJECT
private slots:
    void requestsOfAWhileMakeOneTrimAfterTheSpacing();
    void requestAfterATrimStartedMakesAnother();
};

namespace {

constexpr auto spacing = 1000ms;

struct Counted {
    std::shared_ptr<std::atomic<int>> trims = std::make_shared<std::atomic<int>>(0);
    HeapTrimmer trimmer{[trims = trims] { ++*trims; }, spacing};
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

MORVANE_TEST_MAIN(TestHeapTrimmer)
#include "test_heap_trimmer.moc"
