/*
 * Checks which pieces of a timeline play, and in what order, once a range of it is moved or copied
 * to another time. Each row gives the drop time, move or copy, and the expected pieces in source
 * times; one test function runs them all on the same range and length.
 */
#include "core/video_layout.h"
#include "support/test_home.h"

using Pieces = QList<TimeRange>;
Q_DECLARE_METATYPE(TimeRange)

namespace QTest {
// Qt Test frees the returned text with delete[], which matches qstrdup's allocation.
template <> char* toString(const TimeRange& range) {
    return qstrdup(QByteArray::number(range.start) + "..." + QByteArray::number(range.end));
}
} // namespace QTest

class TestVideoLayout : public QObject {
    Q_OBJECT
private slots:
    void segments_data();
    void segments();
};

void TestVideoLayout::segments_data() {
    QTest::addColumn<double>("at");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<Pieces>("pieces");
    // The range 10...20 of a 60 s timeline is placed.
    QTest::newRow("moved earlier") << 5.0 << false << Pieces{{0, 5}, {10, 20}, {5, 10}, {20, 60}};
    QTest::newRow("moved later") << 30.0 << false << Pieces{{0, 10}, {20, 30}, {10, 20}, {30, 60}};
    QTest::newRow("dropped inside itself") << 10.01 << false << Pieces{{0, 60}};
    // A drop at exactly the range's start counts as a move and keeps the cuts, unlike the one at
    // 10.01 above.
    QTest::newRow("moved to its own start") << 10.0 << false << Pieces{{0, 10}, {10, 20}, {20, 60}};
    QTest::newRow("copied to the start") << 0.0 << true << Pieces{{10, 20}, {0, 60}};
    // A copy leaves its source in place, so the pieces add up to 15 + 10 + 45 = 70 s.
    QTest::newRow("copied inside itself") << 15.0 << true << Pieces{{0, 15}, {10, 20}, {15, 60}};
    // Drop times are clamped to the timeline: 70 acts as 60 here, and -5 in the next row as 0.
    QTest::newRow("copied past the end") << 70.0 << true << Pieces{{0, 60}, {10, 20}};
    QTest::newRow("moved before the start") << -5.0 << false << Pieces{{10, 20}, {0, 10}, {20, 60}};
    QTest::newRow("sliver of 0.02 s left out")
        << 9.98 << false << Pieces{{0, 9.98}, {10, 20}, {20, 60}};
    QTest::newRow("piece of 0.03 s kept")
        << 9.97 << false << Pieces{{0, 9.97}, {10, 20}, {9.97, 10}, {20, 60}};
}

void TestVideoLayout::segments() {
    QFETCH(double, at);
    QFETCH(bool, copy);
    QFETCH(Pieces, pieces);
    QCOMPARE(VideoLayout::segments({10, 20}, at, copy, 60), pieces);
}

MORVANE_TEST_MAIN(TestVideoLayout)
#include "test_video_layout.moc"
