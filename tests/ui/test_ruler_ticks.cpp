#include "core/time_text.h"
#include "ui/editor/ruler_ticks.h"

#include <QTest>

namespace {

QList<Segment> oneOf(double length) {
    return {Segment{std::nullopt, {0, length}}};
}

// Pieces of the lengths, each starting 5 s into its file so that a trim can reach earlier.
QList<Segment> piecesOf(const QList<double>& lengths) {
    QList<Segment> made;
    for (const double length : lengths)
        made.append(Segment{std::nullopt, {5, 5 + length}});
    return made;
}

// Wider than the ruler's own 9-point digits, so that a narrow step is put to the test.
double labelWidth(double time) {
    return 6.0 * double(formatTime(time).size());
}

// The drags the ruler is seen through, by name, over the content width.
track::Drag dragOf(const QString& kind, const QList<Segment>& segments, double contentWidth) {
    const QUuid second = segments.value(1, segments.first()).id;
    const Segment& last = segments.last();
    const double pps = track::layout(segments, contentWidth).pointsPerSecond;
    if (kind == "moved over the start")
        return {track::Reorder{second, 12, 8}};
    if (kind == "moved past the end")
        return {track::Reorder{second, contentWidth + 30, 8}};
    if (kind == "copied over the start")
        return {track::Reorder{second, 12, 8}, true};
    if (kind == "pulled out to the start")
        return {track::Reorder{second, contentWidth / 2, 8}, false, false};
    if (kind == "start trimmed earlier")
        return {.trim = track::TrimPreview{last.id, {0, last.source.end}},
                .frozenPointsPerSecond = pps};
    if (kind == "end trimmed longer")
        return {.trim = track::TrimPreview{last.id, {last.source.start, last.source.end + 20}},
                .frozenPointsPerSecond = pps};
    return {};
}

// The labelled times of the ruler over the whole content.
QList<double> labelled(const track::Layout& layout, const QList<Segment>& segments,
                       double contentWidth) {
    QList<double> times;
    for (const ruler::Mark& mark :
         ruler::marks(layout, segments, {0, contentWidth, contentWidth}, labelWidth)) {
        if (mark.labelled)
            times.append(mark.time);
    }
    return times;
}

// The segments in the order the running reorder would leave them, a copy included.
QList<Segment> landedOrder(const track::Layout& layout) {
    QList<Segment> order;
    for (const track::Item& item : layout.landed)
        order.append(item.segment);
    return order;
}

} // namespace

class TestRulerTicks : public QObject {
    Q_OBJECT
private slots:
    void step_data();
    void step();
    void ticks_data();
    void ticks();
    void labelsNeverCoverEachOther_data();
    void labelsNeverCoverEachOther();
    void aReorderLeavesTheRulerTheTimelines_data();
    void aReorderLeavesTheRulerTheTimelines();
    void aPieceDraggedOverTheStartLeavesTheSecondsInOrder();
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

void TestRulerTicks::labelsNeverCoverEachOther_data() {
    QTest::addColumn<QList<Segment>>("segments");
    QTest::addColumn<QString>("drag");
    QTest::addColumn<double>("zoom");
    const QList<std::pair<const char*, QList<double>>> edits{
        {"one piece of 11 s", {11}},
        {"two pieces of 11 s", {11, 11}},
        {"ten minutes in three pieces", {200, 150, 250}},
        {"over an hour", {3000, 1300}},
        {"forty pieces of 0.3 s", QList<double>(40, 0.3)},
        {"long and short pieces", {30, 0.2, 0.2, 12, 0.05, 45}},
    };
    const QStringList drags{"still",
                            "moved over the start",
                            "moved past the end",
                            "copied over the start",
                            "pulled out to the start",
                            "start trimmed earlier",
                            "end trimmed longer"};
    for (const auto& [edit, lengths] : edits) {
        for (const QString& drag : drags) {
            for (const double zoom : {1.0, 2.5, 7.0, 24.0}) {
                const QString name = QStringLiteral("%1, %2, zoom %3").arg(edit, drag).arg(zoom);
                QTest::newRow(qPrintable(name)) << piecesOf(lengths) << drag << zoom;
            }
        }
    }
}

// Across the whole content, window by window: each label ends, with room to spare, before the
// next one begins; and with nothing dragged every whole second of the step is labelled. (A window
// may hold no tick: past the content's end where a copy's slot pushed the blocks.)
void TestRulerTicks::labelsNeverCoverEachOther() {
    QFETCH(QList<Segment>, segments);
    QFETCH(QString, drag);
    QFETCH(double, zoom);
    const double visibleWidth = 900;
    const double contentWidth = visibleWidth * zoom;
    const track::Drag dragged = dragOf(drag, segments, contentWidth);
    const track::Layout layout = track::layout(segments, contentWidth, dragged);
    qsizetype shown = 0;
    for (double scroll = 0; scroll <= contentWidth - visibleWidth; scroll += visibleWidth / 2) {
        const QList<ruler::Mark> marks =
            ruler::marks(layout, segments, {scroll, visibleWidth, contentWidth}, labelWidth);
        std::optional<ruler::Mark> before;
        for (const ruler::Mark& mark : marks) {
            if (drag == "still")
                QCOMPARE(mark.labelled, std::floor(mark.time) == mark.time);
            if (!mark.labelled)
                continue;
            if (before)
                QVERIFY2(mark.x >= before->x + labelWidth(before->time) + ruler::labelSpacing,
                         qPrintable(QStringLiteral("%1 at %2 covers %3 at %4")
                                        .arg(formatTime(before->time))
                                        .arg(before->x)
                                        .arg(formatTime(mark.time))
                                        .arg(mark.x)));
            before = mark;
        }
        shown += marks.size();
    }
    QVERIFY(shown > 0);
}

void TestRulerTicks::aReorderLeavesTheRulerTheTimelines_data() {
    QTest::addColumn<QList<Segment>>("segments");
    QTest::addColumn<QString>("drag");
    QTest::addColumn<double>("zoom");
    const QList<std::pair<const char*, QList<double>>> edits{
        {"two pieces of 11 s", {11, 11}},
        {"pieces of 6, 20 and 9 s", {6, 20, 9}},
        {"long and short pieces", {30, 0.2, 0.2, 12, 0.05, 45}},
    };
    for (const auto& [edit, lengths] : edits) {
        for (const QString drag : {"moved over the start", "moved past the end",
                                   "pulled out to the start", "copied over the start"}) {
            for (const double zoom : {1.0, 2.5}) {
                const QString name = QStringLiteral("%1, %2, zoom %3").arg(edit, drag).arg(zoom);
                QTest::newRow(qPrintable(name)) << piecesOf(lengths) << drag << zoom;
            }
        }
    }
}

// While a block is dragged, the ruler is the one of the edit the drop would leave, where the
// audio clips already are: read from 0 at the step, none missing, none moving with the blocks.
void TestRulerTicks::aReorderLeavesTheRulerTheTimelines() {
    QFETCH(QList<Segment>, segments);
    QFETCH(QString, drag);
    QFETCH(double, zoom);
    const double contentWidth = 900 * zoom;
    const track::Drag dragged = dragOf(drag, segments, contentWidth);
    const track::Layout layout = track::layout(segments, contentWidth, dragged);
    const ruler::Window window{0, contentWidth, contentWidth};
    const QList<ruler::Mark> marks = ruler::marks(layout, segments, window, labelWidth);
    const double step = ruler::step(layout.pointsPerSecond);
    for (qsizetype i = 0; i < marks.size(); ++i) {
        QCOMPARE(marks[i].time, double(i) * step);
        QCOMPARE(marks[i].x, layout.landedX(marks[i].time, segments));
    }
    QVERIFY(!marks.isEmpty());
    // A move keeps the timeline's length and scale: its ruler is that of the order it lands in,
    // as it will read once dropped.
    if (!dragged.copy) {
        const QList<Segment> landed = landedOrder(layout);
        const QList<ruler::Mark> dropped =
            ruler::marks(track::layout(landed, contentWidth), landed, window, labelWidth);
        QCOMPARE(marks.size(), dropped.size());
        for (qsizetype i = 0; i < marks.size(); ++i) {
            QCOMPARE(marks[i].time, dropped[i].time);
            QCOMPARE(marks[i].labelled, dropped[i].labelled);
            // The lengths add up in another order there.
            QVERIFY(std::abs(marks[i].x - dropped[i].x) < 1e-9);
        }
    }
}

// Two pieces of 11 s at 56 points a second, the second dragged over the start: the ruler reads
// as before the drag, every second from 0:00 in order, rather than from where the first piece's
// block has moved to.
void TestRulerTicks::aPieceDraggedOverTheStartLeavesTheSecondsInOrder() {
    const QList<Segment> segments = piecesOf({11, 11});
    const double contentWidth = 22 * 56 + track::gap;
    const track::Layout still = track::layout(segments, contentWidth);
    const track::Layout dragged =
        track::layout(segments, contentWidth, {track::Reorder{segments[1].id, 30, 10}});
    QList<double> seconds;
    for (int second = 0; second <= 21; ++second)
        seconds.append(second);
    QCOMPARE(labelled(still, segments, contentWidth), seconds);
    QCOMPARE(labelled(dragged, segments, contentWidth), seconds);
}

QTEST_APPLESS_MAIN(TestRulerTicks)
#include "test_ruler_ticks.moc"
