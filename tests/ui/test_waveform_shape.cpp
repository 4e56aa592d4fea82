// A stretch of sound drawn as bars on a fixed 3-point grid, each showing the peak at or just
// before its time, only where the shape is visible.
#include "support/test_home.h"
#include "ui/common/waveform_shape.h"

#include <QTest>

class TestWaveformShape : public QObject {
    Q_OBJECT
private slots:
    void barsStayOnTheGrid_data();
    void barsStayOnTheGrid();
    void barsShowThePeakOfTheirTime();
};

void TestWaveformShape::barsStayOnTheGrid_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::newRow("whole width") << -1.0 << -1.0 << 167 << 0.0 << 498.0;
    QTest::newRow("visible part off the grid") << 100.5 << 200.0 << 34 << 99.0 << 198.0;
    QTest::newRow("visible part past the end") << 450.0 << 900.0 << 17 << 450.0 << 498.0;
    QTest::newRow("visible part before the start") << -30.0 << 4.0 << 2 << 0.0 << 3.0;
}

void TestWaveformShape::barsStayOnTheGrid() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, count);
    QFETCH(double, first);
    QFETCH(double, last);
    WaveformShape shape{QList<float>(100, 0.5f), 5, TimeRange{0, 5}};
    if (high >= 0)
        shape.visible = WaveformShape::Visible{low, high};
    const QList<QRectF> bars = shape.bars(QRectF(10, 0, 500, 40));
    QCOMPARE(bars.size(), count);
    QCOMPARE(bars.first().left() - 10, first);
    QCOMPARE(bars.last().left() - 10, last);
    QCOMPARE(bars.first().width(), 2.0);
    QCOMPARE(bars.first().center().y(), 20.0);
}

void TestWaveformShape::barsShowThePeakOfTheirTime() {
    // Four peaks over 2 s: 0, 0.5, 1 and 0.25.
    WaveformShape shape{{0, 0.5f, 1, 0.25f}, 2, TimeRange{0.5, 3}};
    const QList<QRectF> bars = shape.bars(QRectF(0, 0, 30, 20));
    QList<double> heights;
    for (const QRectF& bar : bars)
        heights.append(bar.height());
    // From 0.5 s on, a bar each 0.25 s: the peaks of 0.5, 1 and 1.5 s, then past the file's end
    // the last one again. Silence is still a bar 1 high.
    const QList<double> expected{10, 10, 20, 20, 5, 5, 5, 5, 5, 5};
    QCOMPARE(heights, expected);
    const auto barsOf = [](QList<float> peaks, double duration) {
        return WaveformShape{std::move(peaks), duration, TimeRange{0, 1}}.bars(
            QRectF(0, 0, 30, 20));
    };
    QCOMPARE(barsOf({0.0f}, 1).first().height(), 1.0);
    QVERIFY(barsOf({}, 1).isEmpty());
    QVERIFY(barsOf({1.0f}, 0).isEmpty());
    QVERIFY(!shape.path(QRectF(0, 0, 30, 20)).isEmpty());
}

MORVANE_TEST_MAIN(TestWaveformShape)
#include "test_waveform_shape.moc"
