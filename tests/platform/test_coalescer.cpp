/*
 * Checks that a Coalescer folds several triggers into one later call, and when that call runs. The
 * tests drive the event loop by hand, so they can tell what happens inside trigger from what
 * happens on a later turn. The paint test records paints and calls in one shared log and compares
 * their order.
 */
#include "platform/coalescer.h"
#include "support/test_home.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace {

// Notes each of its paints.
class PaintedWidget : public QWidget {
public:
    // Keeps a reference, so the list must outlive the widget.
    explicit PaintedWidget(QStringList& log) : m_log(log) {}

protected:
    void paintEvent(QPaintEvent*) override { m_log << QStringLiteral("paint"); }

private:
    QStringList& m_log;
};

} // namespace

class TestCoalescer : public QObject {
    Q_OBJECT
private slots:
    void burstRunsOnceOnALaterTurn();
    void triggerFromTheActionRunsAgain();
    void deletingDropsTheQueuedCall();
    void afterPaintRunsOnceTheWindowRepainted();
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
    // A second pass shows that the two extra triggers left no call behind.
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
    // Has to be set before the first trigger, as the action calls through it. Only the first run
    // triggers again, so the count settles at 2.
    self = &coalescer;
    coalescer.trigger();
    QTRY_COMPARE(runs, 2);
}

void TestCoalescer::deletingDropsTheQueuedCall() {
    int runs = 0;
    auto* coalescer = new Coalescer([&] { ++runs; });
    coalescer->trigger();
    // The call is still queued at this point; were it delivered later, it would reach a deleted
    // object.
    delete coalescer;
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

// Triggered first, it still runs after the repaint asked for in the same turn, and after the
// calls of the next turn; both run within one pass of the event loop.
void TestCoalescer::afterPaintRunsOnceTheWindowRepainted() {
    QStringList log;
    PaintedWidget widget(log);
    widget.resize(100, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Drains what showing the window left in the queue; the log is then cleared, so the one paint
    // expected below is the one asked for by update.
    QCoreApplication::processEvents();
    log.clear();
    Coalescer later([&] { log << QStringLiteral("after paint"); }, nullptr,
                    Coalescer::Turn::afterPaint);
    Coalescer next([&] { log << QStringLiteral("next"); });
    later.trigger();
    widget.update();
    next.trigger();
    QCoreApplication::processEvents();
    QCOMPARE(log, QStringList({"next", "paint", "after paint"}));
}

MORVANE_TEST_MAIN(TestCoalescer)
#include "test_coalescer.moc"
