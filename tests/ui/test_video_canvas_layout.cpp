/*
 * Checks the canvas geometry as plain arithmetic, with no widget shown and no events sent. Tests
 * that need a layout compute one for a 600 × 400 canvas and compare its rectangles, or ask it what
 * lies under a point. Each data function fills a table, and Qt Test runs the slot of the same name
 * once per row. The symbol choice is tested apart from the layout, since it depends on direction
 * and seconds alone.
 */
#include "ui/editor/video_canvas_layout.h"

#include <QTest>

using Hover = VideoCanvasLayout::Hover;

// The hover column stores its values in a QVariant, so the enum must be declared here, at global
// scope, before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Hover)

// A canvas 600 × 400: its middle is (300, 200), the skip circles' centres (196, 200) and
// (404, 200).
class TestVideoCanvasLayout : public QObject {
    Q_OBJECT
private slots:
    void placesThePartsAboutTheMiddle();
    void regions_data();
    void regions();
    void skipSymbols_data();
    void skipSymbols();
};

void TestVideoCanvasLayout::placesThePartsAboutTheMiddle() {
    const VideoCanvasLayout layout = VideoCanvasLayout::of({600, 400});
    QCOMPARE(layout.picture, QRectF(20, 20, 560, 360));
    // Drawn radius is 30, so the centre is 166 + 30 = 196; clicks reach 36, six beyond the drawn
    // edge.
    QCOMPARE(layout.back, QRectF(166, 170, 60, 60));
    QCOMPARE(layout.play, QRectF(262, 162, 76, 76));
    QCOMPARE(layout.forward, QRectF(374, 170, 60, 60));
    // Badges sit centred over their own skip circle, 200 - 128 = 72 above its centre.
    QCOMPARE(layout.badgeCentre(false), QPointF(196, 128));
    QCOMPARE(layout.badgeCentre(true), QPointF(404, 128));
}

void TestVideoCanvasLayout::regions_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("circlesShown");
    QTest::addColumn<Hover>("hover");
    QTest::addColumn<int>("skip"); // -1 none, 0 back, 1 forward
    QTest::newRow("forward centre") << QPointF(404, 200) << true << Hover::forward << 1;
    QTest::newRow("36 right of forward") << QPointF(440, 200) << true << Hover::forward << 1;
    QTest::newRow("37 right of forward") << QPointF(441, 200) << true << Hover::video << -1;
    QTest::newRow("36 below back") << QPointF(196, 236) << true << Hover::back << 0;
    // This point is 26 right of and 26 below the centre, about 36.8 away: inside the box but past
    // the reach of 36.
    QTest::newRow("the corner of back's box: round, not square")
        << QPointF(222, 226) << true << Hover::video << -1;
    QTest::newRow("37 left of back") << QPointF(159, 200) << true << Hover::video << -1;
    // Between the circles the play circle's 38 wins over a skip circle's 36.
    QTest::newRow("38 left of the middle") << QPointF(262, 200) << true << Hover::play << -1;
    QTest::newRow("39 below the middle") << QPointF(300, 239) << true << Hover::video << -1;
    // Only the hover depends on whether the circles show; the skip lookup takes no such flag and
    // still finds forward.
    QTest::newRow("hidden: a skip circle is not told")
        << QPointF(404, 200) << false << Hover::video << 1;
    QTest::newRow("hidden: the play circle still is")
        << QPointF(300, 200) << false << Hover::play << -1;
}

void TestVideoCanvasLayout::regions() {
    QFETCH(QPointF, point);
    QFETCH(bool, circlesShown);
    QFETCH(Hover, hover);
    QFETCH(int, skip);
    const VideoCanvasLayout layout = VideoCanvasLayout::of({600, 400});
    QCOMPARE(layout.hoverAt(point, circlesShown), hover);
    const std::optional<bool> found = layout.skipButtonAt(point);
    // Tests for presence first, so a found back button, which holds false, gives 0 and not -1.
    QCOMPARE(found ? int(*found) : -1, skip);
}

void TestVideoCanvasLayout::skipSymbols_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");
    QTest::newRow("5") << qint64(5) << "gobackward.5"
                       << "goforward.5";
    QTest::newRow("10") << qint64(10) << "gobackward.10"
                        << "goforward.10";
    QTest::newRow("15") << qint64(15) << "gobackward.15"
                        << "goforward.15";
    QTest::newRow("30") << qint64(30) << "gobackward.30"
                        << "goforward.30";
    QTest::newRow("45") << qint64(45) << "gobackward.45"
                        << "goforward.45";
    QTest::newRow("60") << qint64(60) << "gobackward.60"
                        << "goforward.60";
    // Lengths without a numbered symbol, zero and negatives included, fall back to the plain
    // arrow.
    QTest::newRow("20 has no numbered one") << qint64(20) << "gobackward"
                                            << "goforward";
    QTest::newRow("1") << qint64(1) << "gobackward"
                       << "goforward";
    QTest::newRow("0") << qint64(0) << "gobackward"
                       << "goforward";
    QTest::newRow("-10") << qint64(-10) << "gobackward"
                         << "goforward";
}

void TestVideoCanvasLayout::skipSymbols() {
    QFETCH(qint64, seconds);
    QFETCH(QString, back);
    QFETCH(QString, forward);
    QCOMPARE(VideoCanvasLayout::skipSymbol(false, seconds), back);
    QCOMPARE(VideoCanvasLayout::skipSymbol(true, seconds), forward);
}

// Creates no application object, so tests added here can't use widgets.
QTEST_APPLESS_MAIN(TestVideoCanvasLayout)
#include "test_video_canvas_layout.moc"
