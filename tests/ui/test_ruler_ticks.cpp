#include "ui/editor/ruler_ticks.h"

#include <QTest>

namespace {

QList<Segment> oneOf(double length) {
    return {Segment{std::nullopt, {0, length}}};
}

} // namespace

class TestRulerTicks : public QObject {
    Q_OBJECT
private slots:
    void step_data();
    void step();
    void ticks_data();
    void ticks();
};

void TestRulerTicks::step_data() {
    QTest::addColumn<double>("pointsPerSecond");
    QTest::addColumn<double>("step");
    QTest::newRow("112: every half second") << 112.0 << 0.5;
    QTest::newRow("just under 112: every second") << 111.9 << 1.0;
    QTest::newRow("56: every second") << 56.0 << 1.0;
    QTest::newRow("just under 56") << 55.9 << 2.0;
    QTest::newRow("56/600: every ten minutes") << 56.0 / 600 << 600.0;
    QTest::newRow("under 56/600: every 20 minutes") << 0.09 << 1200.0;
    QTest::newRow("no scale") << 0.0 << 1200.0;
}

void TestRulerTicks::step() {
    QFETCH(double, pointsPerSecond);
    QFETCH(double, step);
    QCOMPARE(ruler::step(pointsPerSecond), step);
}

void TestRulerTicks::ticks_data() {
    QTest::addColumn<QList<Segment>>("segments");
    QTest::addColumn<double>("contentWidth");
    QTest::addColumn<double>("scroll");
    QTest::addColumn<double>("visibleWidth");
    QTest::addColumn<QList<double>>("ticks");
    QTest::newRow("an edit of no length") << oneOf(0) << 400.0 << 0.0 << 400.0 << QList<double>{};
    // 60 points a second, a label a second: the end of the edit lies 30 past the tick at 10.
    QTest::newRow("no label within 30 of the end")
        << oneOf(10.5) << 630.0 << 0.0 << 630.0 << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // 40 points a second, a label every 2 s. The window shows 1000 … 1400, 25 … 35 s; 60 points
    // beyond is 23.5 … 36.5 s, whose start rounds down to the step.
    QTest::newRow("scrolled: the window and 60 beyond each side")
        << oneOf(100) << 4000.0 << 1000.0 << 400.0 << QList<double>{22, 24, 26, 28, 30, 32, 34, 36};
}

void TestRulerTicks::ticks() {
    QFETCH(QList<Segment>, segments);
    QFETCH(double, contentWidth);
    QFETCH(double, scroll);
    QFETCH(double, visibleWidth);
    QFETCH(QList<double>, ticks);
    const track::Layout layout = track::layout(segments, contentWidth);
    QCOMPARE(ruler::ticks(layout, segments, scroll, visibleWidth, contentWidth), ticks);
}

QTEST_APPLESS_MAIN(TestRulerTicks)
#include "test_ruler_ticks.moc"
