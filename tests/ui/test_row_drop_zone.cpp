// The geometry of drop zones and insertion lines over rows laid out in several ways.
#include "support/test_home.h"
#include "ui/sidebar/row_drop_zone.h"

using Line = RowDropZone::Line;
using Half = RowDropZone::Half;

namespace {

// Rows of the given heights from y = 10, with the given space between neighbours.
QList<QRectF> rowsOf(const QList<qreal>& heights, qreal spacing) {
    // The heights 27, 31 and 19 with a spacing of 5 give rows at 10 to 37, 42 to 73 and 78 to 97.
    QList<QRectF> rows;
    qreal top = 10;
    for (const qreal height : heights) {
        rows.append(QRectF(20, top, 180, height));
        top += height + spacing;
    }
    return rows;
}

// The top belongs to the zone and the bottom does not, so a point on a shared edge is held by the
// lower zone alone. QRectF::contains counts both edges and would find two.
bool holds(const QRectF& zone, qreal y) {
    return zone.top() <= y && y < zone.bottom();
}

} // namespace

// Lets a list of heights be a column of a data table and be fetched from it.
Q_DECLARE_METATYPE(QList<qreal>)

class TestRowDropZone : public QObject {
    Q_OBJECT
private slots:
    void everyPointerIsOverOneZone_data();
    void everyPointerIsOverOneZone();
    void hitsAtTheEdges_data();
    void hitsAtTheEdges();
    void linesSitInTheSpacing_data();
    void linesSitInTheSpacing();
    void targetHighlight();
};

void TestRowDropZone::everyPointerIsOverOneZone_data() {
    QTest::addColumn<QList<qreal>>("heights");
    QTest::addColumn<qreal>("spacing");
    QTest::newRow("one row") << QList<qreal>{28} << qreal(0);
    QTest::newRow("rows that touch") << QList<qreal>{28, 28, 28, 28} << qreal(0);
    QTest::newRow("rows of several heights") << QList<qreal>{28, 44, 17, 60, 28} << qreal(0);
    QTest::newRow("space between rows") << QList<qreal>{28, 28, 28} << qreal(8);
    QTest::newRow("odd space, odd heights") << QList<qreal>{27, 31, 19} << qreal(5);
}

// Over the rows and a little beyond: inside, one zone holds the pointer and hit names it; the
// zones meet at their seams, where both halves of a seam line coincide.
void TestRowDropZone::everyPointerIsOverOneZone() {
    QFETCH(QList<qreal>, heights);
    QFETCH(qreal, spacing);
    const QList<QRectF> rows = rowsOf(heights, spacing);
    QList<QRectF> zones;
    for (qsizetype row = 0; row < rows.size(); ++row)
        zones.append(RowDropZone::zone(rows, row));

    // The outer zones stop at the rows' own edges; only the space between neighbours is shared
    // out.
    QCOMPARE(zones.first().top(), rows.first().top());
    QCOMPARE(zones.last().bottom(), rows.last().bottom());
    for (qsizetype row = 0; row + 1 < zones.size(); ++row) {
        QCOMPARE(zones[row].bottom(), zones[row + 1].top());
        QCOMPARE(RowDropZone::lineRect(zones[row], Line::seamBottom, {}),
                 RowDropZone::lineRect(zones[row + 1], Line::seamTop, {}));
    }
    // Starts 3 above the rows and ends 3 below. A step of 0.25 is exact in binary, so the sum
    // doesn't drift and y lands precisely on the rows' edges, where a wrong comparison would show.
    for (qreal y = rows.first().top() - 3; y < rows.last().bottom() + 3; y += 0.25) {
        const std::optional<RowDropZone::Hit> hit = RowDropZone::hit(rows, y);
        // Counted rather than searched for, so that an overlap (2) fails as well as a gap (0).
        const auto holding = std::count_if(zones.begin(), zones.end(),
                                           [y](const QRectF& zone) { return holds(zone, y); });
        const bool inside = rows.first().top() <= y && y < rows.last().bottom();
        QVERIFY2(holding == (inside ? 1 : 0), qPrintable(QString("y = %1").arg(y)));
        QCOMPARE(bool(hit), inside);
        if (!hit)
            continue;
        QVERIFY(holds(zones[hit->row], y));
        QCOMPARE(hit->zone, zones[hit->row]);
        // The halves are those of the zone, not of the row, and the centre itself belongs to the
        // lower one.
        QCOMPARE(hit->half, y < zones[hit->row].center().y() ? Half::upper : Half::lower);
    }
}

void TestRowDropZone::hitsAtTheEdges_data() {
    QTest::addColumn<qreal>("y");
    // A row of -1 means no hit, and the half in that case is not compared.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("half");
    // Rows 10..38 and 46..74 with 8 between them: the seam is at 42.
    QTest::newRow("above the first row") << qreal(9.5) << -1 << 0;
    QTest::newRow("the first row's top") << qreal(10) << 0 << int(Half::upper);
    QTest::newRow("just above the middle") << qreal(25.9) << 0 << int(Half::upper);
    // The first zone runs from 10 to 42, so its middle is 26, although the row itself has its
    // middle at 24.
    QTest::newRow("exactly on the middle") << qreal(26) << 0 << int(Half::lower);
    QTest::newRow("in the space, above the seam") << qreal(41.9) << 0 << int(Half::lower);
    QTest::newRow("on the seam") << qreal(42) << 1 << int(Half::upper);
    // The bottom edge is already outside, while the top edge at 10 is inside.
    QTest::newRow("the last row's bottom") << qreal(74) << -1 << 0;
}

void TestRowDropZone::hitsAtTheEdges() {
    QFETCH(qreal, y);
    QFETCH(int, row);
    QFETCH(int, half);
    const std::optional<RowDropZone::Hit> hit = RowDropZone::hit(rowsOf({28, 28}, 8), y);
    QCOMPARE(hit ? int(hit->row) : -1, row);
    if (hit)
        QCOMPARE(hit->half, Half(half));
}

void TestRowDropZone::linesSitInTheSpacing_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<qreal>("inset");
    // Where the line's middle lies, from the content's edge that the line is drawn at: positive
    // is into the row's content, negative is out into the spacing.
    QTest::addColumn<qreal>("fromContent");
    // The middle of 4 of spacing would be 2 from the zone's top, but the line is expected 4.5 from
    // it, which is 0.5 into the content. With no spacing it is the same 4.5, and with 12 the
    // middle, 6, is used.
    QTest::newRow("top, 4 of spacing: from the zone's top")
        << int(Line::top) << qreal(4) << qreal(0.5);
    QTest::newRow("top, 12 of spacing: in its middle") << int(Line::top) << qreal(12) << qreal(-6);
    QTest::newRow("top, no spacing") << int(Line::top) << qreal(0) << qreal(4.5);
    QTest::newRow("bottom, 4 of spacing") << int(Line::bottom) << qreal(4) << qreal(0.5);
    QTest::newRow("bottom, 12 of spacing") << int(Line::bottom) << qreal(12) << qreal(-6);
    // A seam line is centred on the zone's edge itself, so its distance from the content is the
    // whole inset, here 6.
    QTest::newRow("seam top, on the zone's edge") << int(Line::seamTop) << qreal(6) << qreal(-6);
    QTest::newRow("seam bottom, on the zone's edge")
        << int(Line::seamBottom) << qreal(6) << qreal(-6);
}

void TestRowDropZone::linesSitInTheSpacing() {
    QFETCH(int, line);
    QFETCH(qreal, inset);
    QFETCH(qreal, fromContent);
    // A content of 28 with the inset on both sides: for 12 the zone is 100 to 152 and the content
    // 112 to 140.
    const QRectF zone(20, 100, 180, 28 + 2 * inset);
    const bool atTop = Line(line) == Line::top || Line(line) == Line::seamTop;
    const qreal contentEdge = atTop ? zone.top() + inset : zone.bottom() - inset;

    const QRectF drawn = RowDropZone::lineRect(zone, Line(line), {inset, inset});

    QCOMPARE(drawn.height(), RowDropZone::lineHeight);
    // The subtraction is turned round for lines at the bottom, so that positive means into the
    // content at both ends. With an inset of 12 the bottom line's middle is at 146, and 140 - 146
    // gives -6.
    QCOMPARE(atTop ? drawn.center().y() - contentEdge : contentEdge - drawn.center().y(),
             fromContent);
    // The line begins 4 to the left of the zone, at 16, and ends flush with its right edge, at
    // 200.
    QCOMPARE(drawn.left(), zone.left() - 4);
    QCOMPARE(drawn.right(), zone.right());
}

void TestRowDropZone::targetHighlight() {
    const QRectF zone(20, 100, 180, 36);
    // The highlight reaches 4 further left, so it is 184 wide with the right edge still at 200. It
    // loses 2 at the top and 2 at the bottom, which leaves 32 of the 36.
    QCOMPARE(RowDropZone::targetRect(zone), QRectF(16, 102, 184, 32));
}

MORVANE_TEST_MAIN(TestRowDropZone)
#include "test_row_drop_zone.moc"
