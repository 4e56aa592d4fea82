/*
 * Tests the remembered order of names per folder: reading it from the settings, applying it to a
 * list of paths and writing it back after a delay. The tests share one process-wide store and one
 * manual clock, which a test advances to make the delayed write due. An order left pending by one
 * test would be written during another, so the tests that set one end by saving or by running the
 * clock past the delay.
 */
#include "core/folder_order.h"
#include "platform/settings.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

using namespace std::chrono_literals;

// The orders are process-wide, so these tests run in declaration order on one store.
class TestFolderOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storedValueOfWrongShapeIsIgnored();
    void ordered_data();
    void ordered();
    void keysAreStandardizedPaths();
    void burstOfChangesIsOneDelayedWrite();
    void quitWritesPendingOrderAtOnce();

private:
    testing::ManualClock m_clock;
};

void TestFolderOrder::initTestCase() {
    // One entry of the wrong shape spoils the whole value: "/q" holds a number, so even the
    // well-formed list for "/p" is not used.
    Settings::current().setJson("folderOrder", QJsonObject{{"/p", QJsonArray{"a.jpg"}}, {"/q", 3}});
}

void TestFolderOrder::storedValueOfWrongShapeIsIgnored() {
    QVERIFY(!FolderOrder::names("/p"));
}

void TestFolderOrder::ordered_data() {
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    const QStringList abc{"/f/a.jpg", "/f/b.jpg", "/f/c.jpg"};
    // c.jpg is named at positions 0 and 2 and counts at 0, so it leads; b.jpg is not named and
    // follows the named ones.
    QTest::newRow("first position of a repeated name")
        << abc << QStringList{"c.jpg", "a.jpg", "c.jpg"}
        << QStringList{"/f/c.jpg", "/f/a.jpg", "/f/b.jpg"};
    QTest::newRow("no names") << abc << QStringList{} << abc;
    QTest::newRow("unknown names ignored")
        << abc << QStringList{"x.jpg", "b.jpg"} << QStringList{"/f/b.jpg", "/f/a.jpg", "/f/c.jpg"};
}

void TestFolderOrder::ordered() {
    QFETCH(QStringList, urls);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QCOMPARE(FolderOrder::ordered(urls, names), expected);
}

void TestFolderOrder::keysAreStandardizedPaths() {
    FolderOrder::set({"b.jpg", "a.jpg"}, "/a/b");
    QCOMPARE(FolderOrder::names("/a/b/../b/"), QStringList({"b.jpg", "a.jpg"}));
    QVERIFY(!FolderOrder::names("/a/link-to-b"));
    QCOMPARE(FolderOrder::apply({"/a/b/a.jpg", "/a/b/b.jpg"}, "/a/b"),
             QStringList({"/a/b/b.jpg", "/a/b/a.jpg"}));
    // Writes the pending order now, so that the next test counts only its own writes.
    FolderOrder::save();
}

void TestFolderOrder::burstOfChangesIsOneDelayedWrite() {
    QSignalSpy writes(&Settings::current(), &Settings::changed);
    FolderOrder::set({"1.jpg"}, "/burst/one");
    m_clock.advance(200ms);
    FolderOrder::set({"2.jpg"}, "/burst/two");
    // Now 499 ms after the first change and 299 ms after the second, one millisecond short of the
    // write.
    m_clock.advance(299ms);
    QCOMPARE(writes.size(), 0);
    // The write itself runs on another thread once the delay is over.
    m_clock.advance(1ms);
    QTRY_COMPARE(writes.size(), 1);
    m_clock.advance(700ms);
    QCOMPARE(writes.size(), 1);
    const QJsonObject stored = Settings::current().json("folderOrder").toObject();
    QCOMPARE(stored.value("/burst/one").toArray(), QJsonArray{"1.jpg"});
    QCOMPARE(stored.value("/burst/two").toArray(), QJsonArray{"2.jpg"});
    // The write carries an order from an earlier test too, not just the two changed here.
    QVERIFY(stored.contains("/a/b"));
}

void TestFolderOrder::quitWritesPendingOrderAtOnce() {
    FolderOrder::set({"z.jpg"}, "/quit");
    FolderOrder::save();
    // Another reader of the same file sees it at once.
    Settings reader(Settings::defaultFilePath());
    QCOMPARE(reader.json("folderOrder").toObject().value("/quit").toArray(), QJsonArray{"z.jpg"});
    // The delayed save that follows finds nothing pending.
    QSignalSpy writes(&Settings::current(), &Settings::changed);
    m_clock.advance(700ms);
    QCOMPARE(writes.size(), 0);
}

MORVANE_TEST_MAIN(TestFolderOrder)
#include "test_folder_order.moc"
