#include "platform/coalescer.h"
#include "support/test_home.h"

#include <QCoreApplication>

class TestCoalescer : public QObject {
    Q_OBJECT
private slots:
    void burstRunsOnceOnALaterTurn();
    void triggerFromTheActionRunsAgain();
    void deletingDropsTheQueuedCall();
};

void TestCoalescer::burstRunsOnceOnALaterTurn() {
    int runs = 0;
    Coalescer coalescer([&] { ++runs; });
    coalescer.trigger();
    coalescer.trigger();
    coalescer.trigger();
    QCOMPARE(runs, 0);
    QVERIFY(coalescer.isPending());
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QVERIFY(!coalescer.isPending());
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

void TestCoalescer::triggerFromTheActionRunsAgain() {
    int runs = 0;
    Coalescer* self = nullptr;
    Coalescer coalescer([&] {
        if (++runs == 1)
            self->trigger();
    });
    self = &coalescer;
    coalescer.trigger();
    QTRY_COMPARE(runs, 2);
}

void TestCoalescer::deletingDropsTheQueuedCall() {
    int runs = 0;
    auto* coalescer = new Coalescer([&] { ++runs; });
    coalescer->trigger();
    delete coalescer;
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

MORVANE_TEST_MAIN(TestCoalescer)
#include "test_coalescer.moc"
