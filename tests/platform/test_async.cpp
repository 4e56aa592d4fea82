/*
 * Checks how coroutines behave when they await work on a WorkQueue or a sleep, including when the
 * queue is destroyed or the sleep is cancelled under them. The jobs run off the test's thread, so
 * what they share with it is atomic, locked or read only after the awaiting task is done. QCoro
 * tasks start at once and run to their first suspension, so calling a coroutine lambda already
 * submits its job. Frame lifetime is observed through the use count of a shared pointer passed to
 * each coroutine.
 */
#include "platform/task_handle.h"
#include "platform/work_queue.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

using namespace std::chrono_literals;

class TestAsync : public QObject {
    Q_OBJECT
private slots:
    void serialQueueKeepsSubmissionOrder();
    void queuesAreIndependent();
    void errorArrivesUnchanged();
    void aGoneQueueFinishesItsWorkButResumesNothing();
    void aGoneQueueEndsEveryTaskAwaitingIt_data();
    void aGoneQueueEndsEveryTaskAwaitingIt();
    void sleepRunsItsTimeOrStopsOnCancel();
};

void TestAsync::serialQueueKeepsSubmissionOrder() {
    WorkQueue queue("files");
    QStringList order;
    QMutex lock;
    auto step = [&](QString name, int ms) -> QCoro::Task<Result<QString>> {
        // The job copies name and ms but reaches order and lock by reference, so both must live
        // until the queue is done.
        auto work = queue.run([&, name, ms]() -> Result<QString> {
            QThread::msleep(ms);
            QMutexLocker locker(&lock);
            order.append(name);
            return name;
        });
        co_return co_await work;
    };
    // Both jobs are submitted here, slow first. The quick one is awaited first on purpose: were
    // the queue to run jobs side by side, it would finish during the 150 ms sleep and order would
    // read quick, slow.
    auto slow = step("slow", 150);
    auto quick = step("quick", 0);
    QCOMPARE(*QCoro::waitFor(std::move(quick)), QString("quick"));
    QCOMPARE(*QCoro::waitFor(std::move(slow)), QString("slow"));
    QCOMPARE(order, QStringList({"slow", "quick"}));
}

void TestAsync::queuesAreIndependent() {
    WorkQueue files("files");
    WorkQueue reads("reads");
    std::atomic<bool> readDone{false};
    std::atomic<bool> readSawFileRunning{false};
    std::atomic<bool> fileRunning{false};
    auto slowFile = [&]() -> QCoro::Task<Status> {
        auto work = files.run([&]() -> Status {
            fileRunning = true;
            // Ends once the read has seen it running, or after a time no read needs.
            const QDeadlineTimer patience(10s);
            // On a shared serial queue the read could not start until this wait ran out, and would
            // then find fileRunning false. The deadline turns such a hang into a failed check.
            while (!readDone && !patience.hasExpired())
                QThread::msleep(1);
            fileRunning = false;
            return success();
        });
        co_return co_await work;
    };
    auto read = [&]() -> QCoro::Task<Status> {
        auto work = reads.run([&]() -> Status {
            const QDeadlineTimer patience(10s);
            // Waits for the file job to begin, so the result does not depend on which thread
            // starts first.
            while (!fileRunning && !patience.hasExpired())
                QThread::msleep(1);
            // Must be sampled before readDone is set, since readDone lets the file job go on and
            // clear fileRunning.
            readSawFileRunning = fileRunning.load();
            readDone = true;
            return success();
        });
        co_return co_await work;
    };
    auto a = slowFile();
    auto b = read();
    QVERIFY(QCoro::waitFor(std::move(b)).ok());
    QVERIFY(QCoro::waitFor(std::move(a)).ok());
    QVERIFY(readSawFileRunning);
}

void TestAsync::errorArrivesUnchanged() {
    WorkQueue queue("files");
    const Error sent = Error::posix(ENOSPC, "/x/photo.jpg");
    auto task = [&]() -> QCoro::Task<Status> {
        auto work = queue.run([&]() -> Status { return sent; });
        co_return co_await work;
    };
    const Status status = QCoro::waitFor(task());
    QVERIFY(!status);
    QCOMPARE(status.error(), sent);
    QCOMPARE(status.error().message(), sent.message());
}

void TestAsync::aGoneQueueFinishesItsWorkButResumesNothing() {
    // Held by pointer so that the queue can be destroyed while a coroutine is still suspended on
    // it.
    auto queue = std::make_unique<WorkQueue>("files");
    std::atomic<bool> worked{false};
    bool resumed = false;
    // Held by the coroutine's frame: its count tells whether the frame was freed.
    auto frameToken = std::make_shared<int>();
    // The token goes in as a parameter because a coroutine copies its parameters into its frame; a
    // capture would live in the closure object instead.
    auto waiting = std::make_optional([&](std::shared_ptr<int> token) -> QCoro::Task<> {
        auto work = queue->run([&]() -> Status {
            QThread::msleep(50);
            worked = true;
            return success();
        });
        co_await work;
        resumed = true;
        Q_UNUSED(token);
    }(frameToken));
    queue.reset();
    // Checked with no wait in between, so destroying the queue must block until the 50 ms job has
    // ended.
    QVERIFY(worked);
    // The work posted its resume before the queue let it go: it is delivered here.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!resumed);
    // Two owners: the test's own pointer and the one in the suspended frame. Dropping the task
    // then frees the frame and leaves one.
    QCOMPARE(frameToken.use_count(), 2);
    waiting.reset();
    QCOMPARE(frameToken.use_count(), 1);
}

void TestAsync::aGoneQueueEndsEveryTaskAwaitingIt_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("outerHeld");
    QTest::newRow("a task awaiting the waiting one, let go") << 2 << false;
    QTest::newRow("three deep, let go") << 3 << false;
    QTest::newRow("a task awaiting the waiting one, still held") << 2 << true;
}

// Every frame of a chain awaiting a queue that goes is freed, and no code after an await runs.
void TestAsync::aGoneQueueEndsEveryTaskAwaitingIt() {
    QFETCH(int, depth);
    QFETCH(bool, outerHeld);
    auto queue = std::make_unique<WorkQueue>("files");
    int resumed = 0;
    // Each frame holds a copy: the count tells how many frames are still there.
    auto frameToken = std::make_shared<int>();
    // A std::function lets the lambda call itself by name. Level 0 awaits the queue and each
    // higher level awaits the one below: depth 3 calls level(2), which starts level(1) and then
    // level(0), giving three frames.
    std::function<QCoro::Task<>(int, std::shared_ptr<int>)> level =
        [&](int below, std::shared_ptr<int> token) -> QCoro::Task<> {
        if (below == 0) {
            auto work = queue->run([]() -> Status { return success(); });
            co_await work;
        } else {
            auto inner = level(below - 1, token);
            co_await inner;
        }
        ++resumed;
        Q_UNUSED(token);
    };
    std::optional<QCoro::Task<>> outer = level(depth - 1, frameToken);
    if (!outerHeld)
        outer.reset();
    // Letting go of the outer task must not free frames that are still suspended: for depth 3 the
    // count is 4 either way, three frames and the test's own pointer.
    QCOMPARE(frameToken.use_count(), depth + 1);
    queue.reset();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(resumed, 0);
    // A task object still held keeps its frame, and through it the ones it awaits, until it goes.
    QCOMPARE(frameToken.use_count(), outerHeld ? depth + 1 : 1);
    outer.reset();
    QCOMPARE(frameToken.use_count(), 1);
    QCOMPARE(resumed, 0);
}

void TestAsync::sleepRunsItsTimeOrStopsOnCancel() {
    testing::ManualClock clock;
    // Empty means still asleep, true that the full time ran, false that the sleep was cut short.
    std::optional<bool> slept;
    // Kept in a variable because the coroutine reaches slept through this closure after it
    // resumes, so the closure must outlive both tasks.
    const auto sleeper = [&](std::chrono::milliseconds duration,
                             TaskHandle handle) -> QCoro::Task<> {
        auto sleep = sleepFor(duration, handle);
        slept = co_await sleep;
    };
    auto whole = sleeper(50ms, {});
    clock.advance(49ms);
    QVERIFY(!slept);
    // Completes the 50 ms. The result must be there as soon as advance returns.
    clock.advance(1ms);
    QCOMPARE(slept, std::optional(true));

    slept.reset();
    TaskHandle handle;
    auto cut = sleeper(5s, handle);
    handle.cancel();
    // The cancel wakes the sleeper on the event loop's next turn; the clock never moved.
    QTRY_VERIFY(slept);
    QCOMPARE(*slept, false);
    QVERIFY(handle.isCancelled());
}

MORVANE_TEST_MAIN(TestAsync)
#include "test_async.moc"
