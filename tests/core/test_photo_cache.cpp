/*
 * Checks which photos a PhotoCache still holds once inserts pass its count or byte limit. Each row
 * gives both limits, the widths to insert and the keys expected to remain, and the test looks up
 * every key at the end.
 */
#include "core/photo_cache.h"
#include "support/test_home.h"

namespace {

// RGB32 takes 4 bytes a pixel, so a photo costs width * height * 4 bytes and the table can state
// exact limits.
DecodedPhoto photoOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return {image, width, height, std::nullopt};
}

} // namespace

class TestPhotoCache : public QObject {
    Q_OBJECT
private slots:
    void leastRecentlyUsedGoesOverTheLimit_data();
    void leastRecentlyUsedGoesOverTheLimit();
};

void TestPhotoCache::leastRecentlyUsedGoesOverTheLimit_data() {
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("kept");
    // Photos are inserted as "0", "1", ... of the given widths and 100 rows; "0" is read again
    // before the last insert, so "1" is the least recently used.
    const qsizetype any = std::numeric_limits<qsizetype>::max();
    // 40000 bytes, one whole 100 x 100 photo. Three of them meet the limit of the first row
    // exactly and still fit.
    const qsizetype rowOf100 = 100 * 4 * 100;
    QTest::newRow("bytes within the limit")
        << any << 3 * rowOf100 << QList<int>{100, 100, 100} << QStringList{"0", "1", "2"};
    // 40000 + 40000 + 80000 is over 120000; dropping "1" brings the sum back to 120000.
    QTest::newRow("bytes over the limit")
        << any << 3 * rowOf100 << QList<int>{100, 100, 200} << QStringList{"0", "2"};
    // The last photo alone takes 160000 bytes: it is not kept, and it pushes nothing else out.
    QTest::newRow("photo larger than the limit")
        << any << 3 * rowOf100 << QList<int>{100, 100, 400} << QStringList{"0", "1"};
    QTest::newRow("count over the limit")
        << qsizetype(2) << any << QList<int>{100, 100, 100} << QStringList{"0", "2"};
    QTest::newRow("count ignores sizes")
        << qsizetype(2) << any << QList<int>{1000, 2000} << QStringList{"0", "1"};
    QTest::newRow("the count holds within the bytes")
        << qsizetype(3) << 5 * rowOf100 << QList<int>{100, 100, 100, 100}
        << QStringList{"0", "2", "3"};
    // The sum is 200000 bytes. Dropping "1" leaves 160000, still too much, so "2" goes as well.
    QTest::newRow("the bytes hold within the count")
        << qsizetype(6) << 3 * rowOf100 << QList<int>{100, 100, 100, 200} << QStringList{"0", "3"};
}

void TestPhotoCache::leastRecentlyUsedGoesOverTheLimit() {
    QFETCH(qsizetype, count);
    QFETCH(qsizetype, bytes);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, kept);
    PhotoCache cache({.count = count, .bytes = bytes});
    for (int i = 0; i < widths.size(); ++i) {
        // This read makes "0" newer than "1". A row needs at least two widths, or "0" would not be
        // there yet.
        if (i == widths.size() - 1)
            QVERIFY(cache.find("0"));
        cache.insert(QString::number(i), photoOf(widths[i], 100));
    }
    QStringList found;
    for (int i = 0; i < widths.size(); ++i) {
        if (const auto photo = cache.find(QString::number(i))) {
            QCOMPARE(photo->image.width(), widths[i]);
            found.append(QString::number(i));
        }
    }
    QCOMPARE(found, kept);
}

MORVANE_TEST_MAIN(TestPhotoCache)
#include "test_photo_cache.moc"
