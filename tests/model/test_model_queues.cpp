/*
 * Checks the two work queues of a GalleryModel: file work runs one body after another, read work
 * runs beside it, and a body's result or error reaches the coroutine that awaits it. Each test
 * hands a body to run, awaits the work inside a coroutine and drives that with QCoro::waitFor,
 * which keeps the event loop turning. State shared by the bodies and the test sits behind a mutex
 * or in atomics.
 */
#include "model/changes.h"
#include "model/gallery_model.h"
#include "support/test_home.h"

#include <QCoroTask>
#include <QMutex>
#include <QThread>

#include <atomic>

class TestModelQueues : public QObject {
    Q_OBJECT
private slots:
    void fileWorkRunsInOrderAndIsAwaitedToItsEnd();
    void readWorkRunsBesideSlowFileWork();
    void errorArrivesUnchanged_data();
    void errorArrivesUnchanged();
};

void TestModelQueues::fileWorkRunsInOrderAndIsAwaitedToItsEnd() {
    GalleryModel model;
    QStringList order;
    QMutex lock;
    auto append = [&](const QString& name) {
        QMutexLocker locker(&lock);
        order.append(name);
    };
    // Bodies without a result: the step must still wait until the body has finished.
    auto step = [&](QString name, int ms) -> QCoro::Task<bool> {
        // The name and delay are copied into the body, since it runs on another thread; the list
        // and its lock are shared by reference.
        auto work = model.changes().fileQueue().run([&, name, ms]() -> Status {
            QThread::msleep(ms);
            append(name);
            return success();
        });
        const Status status = co_await work;
        QMutexLocker locker(&lock);
        co_return status.ok() && order.contains(name);
    };
    auto slow = step("slow", 200);
    auto quick = step("quick", 0);
    // The quick step is awaited first although it was queued second. It can only finish after the
    // 200 ms body ahead of it, so a queue that ran both at once would give the wrong order.
    QVERIFY(QCoro::waitFor(std::move(quick)));
    QVERIFY(QCoro::waitFor(std::move(slow)));
    QCOMPARE(order, QStringList({"slow", "quick"}));
}

void TestModelQueues::readWorkRunsBesideSlowFileWork() {
    GalleryModel model;
    std::atomic<bool> fileRunning{false};
    std::atomic<bool> readDone{false};
    auto slowFile = [&]() -> QCoro::Task<Result<bool>> {
        auto work = model.changes().fileQueue().run([&]() -> Result<bool> {
            fileRunning = true;
            // Waits at most 500 times 10 ms, about five seconds, so a read stuck behind this body
            // ends in a failed check and not in a hang.
            for (int i = 0; i < 500 && !readDone; ++i)
                QThread::msleep(10);
            return bool(readDone);
        });
        co_return co_await work;
    };
    auto read = [&]() -> QCoro::Task<Status> {
        auto work = model.changes().readQueue().run([&]() -> Status {
            // The read in turn waits for the file work to start, so success means that both bodies
            // were running at the same time.
            for (int i = 0; i < 500 && !fileRunning; ++i)
                QThread::msleep(10);
            readDone = true;
            return success();
        });
        co_return co_await work;
    };
    auto file = slowFile();
    auto reading = read();
    QVERIFY(QCoro::waitFor(std::move(reading)).ok());
    const Result<bool> sawRead = QCoro::waitFor(std::move(file));
    QVERIFY(sawRead.ok());
    QVERIFY2(*sawRead, "the read waited for the file work");
}

void TestModelQueues::errorArrivesUnchanged_data() {
    QTest::addColumn<bool>("onReadQueue");
    QTest::newRow("file work") << false;
    QTest::newRow("read work") << true;
}

void TestModelQueues::errorArrivesUnchanged() {
    QFETCH(bool, onReadQueue);
    GalleryModel model;
    const Error sent = Error::posix(ENOSPC, "/photos/Liked/a.jpg");
    auto body = [sent]() -> Result<QStringList> { return sent; };
    auto task = [&]() -> QCoro::Task<Result<QStringList>> {
        if (onReadQueue) {
            auto work = model.changes().readQueue().run(body);
            co_return co_await work;
        }
        auto work = model.changes().fileQueue().run(body);
        co_return co_await work;
    };
    const Result<QStringList> result = QCoro::waitFor(task());
    QVERIFY(!result);
    // The error has to arrive equal to the one sent, with the path still in it, because the user's
    // message is built from it.
    QCOMPARE(result.error(), sent);
    QCOMPARE(result.error().message(), sent.message());
}

MORVANE_TEST_MAIN(TestModelQueues)
#include "test_model_queues.moc"
