#include "platform/task_handle.h"
#include "platform/work_queue.h"
#include "support/test_home.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;

class TestAsync : public QObject {
    Q_OBJECT
private slots:
    void serialQueueKeepsSubmissionOrder();
    void queuesAreIndependent();
    void errorArrivesUnchanged();
    void aGoneQueueFinishesItsWorkButResumesNothing();
    void sleepRunsItsTimeOrStopsOnCancel();
};

void TestAsync::serialQueueKeepsSubmissionOrder() {
    WorkQueue queue("files");
    QStringList order;
    QMutex lock;
    auto step = [&](QString name, int ms) -> QCoro::Task<Result<QString>> {
        auto work = queue.run([&, name, ms]() -> Result<QString> {
            QThread::msleep(ms);
            QMutexLocker locker(&lock);
            order.append(name);
            return name;
        });
        co_return co_await work;
    };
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
            for (int i = 0; i < 100 && !readDone; ++i)
                QThread::msleep(10);
            fileRunning = false;
            return success();
        });
        co_return co_await work;
    };
    auto read = [&]() -> QCoro::Task<Status> {
        auto work = reads.run([&]() -> Status {
            while (!fileRunning)
                QThread::msleep(1);
            readSawFileRunning = true;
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
    auto queue = std::make_unique<WorkQueue>("files");
    std::atomic<bool> worked{false};
    bool resumed = false;
    // Held by the coroutine's frame: its count tells whether the frame was freed.
    auto frameToken = std::make_shared<int>();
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
    QVERIFY(worked);
    QTest::qWait(100);
    QVERIFY(!resumed);
    QCOMPARE(frameToken.use_count(), 2);
    waiting.reset();
    QCOMPARE(frameToken.use_count(), 1);
}

void TestAsync::sleepRunsItsTimeOrStopsOnCancel() {
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QCoro::waitFor([]() -> QCoro::Task<bool> {
        auto sleep = sleepFor(50ms);
        co_return co_await sleep;
    }()));
    QVERIFY(clock.elapsed() >= 45);

    TaskHandle handle;
    clock.restart();
    QTimer::singleShot(20, [handle]() mutable { handle.cancel(); });
    const bool slept = QCoro::waitFor([handle]() -> QCoro::Task<bool> {
        auto sleep = sleepFor(5s, handle);
        co_return co_await sleep;
    }());
    QVERIFY(!slept);
    QVERIFY(handle.isCancelled());
    QVERIFY(clock.elapsed() < 2000);
}

MORVANE_TEST_MAIN(TestAsync)
#include "test_async.moc"
