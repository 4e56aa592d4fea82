// The browsing list as a value: what the likes and the liked-only filter leave visible, and where.
#include "model/browsing_list.h"
#include "support/test_home.h"

namespace {

// Puts the bare names of the data rows under one made-up folder. The list under test, the expected
// list and the looked-up path share this prefix, and no file has to exist.
QStringList urls(const QStringList& names) {
    QStringList found;
    for (const QString& name : names)
        found.append("/photos/" + name);
    return found;
}

} // namespace

class TestBrowsingList : public QObject {
    Q_OBJECT
private slots:
    void likesAndTheFilterMakeTheVisibleList_data();
    void likesAndTheFilterMakeTheVisibleList();
};

void TestBrowsingList::likesAndTheFilterMakeTheVisibleList_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("liked");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<int>("likedCount");
    QTest::addColumn<QString>("lookedUp");
    QTest::addColumn<int>("position");
    const QStringList abc{"a.jpg", "b.jpg", "c.jpg"};
    QTest::newRow("all") << abc << QStringList{"c.jpg"} << false << abc << 1 << "c.jpg" << 2;
    // The likes come in as c, a but the expected list is a, c: the filter keeps the order of the
    // items. With b.jpg gone, c.jpg moves from position 2 to 1.
    QTest::newRow("liked only") << abc << QStringList{"c.jpg", "a.jpg"} << true
                                << QStringList{"a.jpg", "c.jpg"} << 2 << "c.jpg" << 1;
    QTest::newRow("a hidden item has no position")
        << abc << QStringList{"c.jpg"} << true << QStringList{"c.jpg"} << 1 << "b.jpg" << -1;
    QTest::newRow("a like of a file not listed counts for nothing")
        << abc << QStringList{"z.jpg"} << true << QStringList() << 0 << "a.jpg" << -1;
    // Likes are counted per list entry, not per name, so one liked name listed at 0 and 2 gives a
    // count of 2, while the lookup answers 0.
    QTest::newRow("an item listed twice keeps its first position")
        << QStringList{"a.jpg", "b.jpg", "a.jpg"} << QStringList{"a.jpg"} << false
        << QStringList{"a.jpg", "b.jpg", "a.jpg"} << 2 << "a.jpg" << 0;
}

void TestBrowsingList::likesAndTheFilterMakeTheVisibleList() {
    QFETCH(QStringList, items);
    QFETCH(QStringList, liked);
    QFETCH(bool, filter);
    QFETCH(QStringList, visible);
    QFETCH(int, likedCount);
    QFETCH(QString, lookedUp);
    QFETCH(int, position);
    const BrowsingList list(urls(items), QSet<QString>(liked.cbegin(), liked.cend()), filter);
    QCOMPARE(list.visible, urls(visible));
    QCOMPARE(list.liked, likedCount);
    // An item that is not visible has no position. The int column can't hold that, so -1 stands
    // for it, a value no index can take.
    QCOMPARE(list.position("/photos/" + lookedUp).value_or(-1), position);
}

MORVANE_TEST_MAIN(TestBrowsingList)
#include "test_browsing_list.moc"
