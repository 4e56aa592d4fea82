#include "core/folder_order.h"
#include "platform/settings.h"
#include "support/test_home.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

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
};

void TestFolderOrder::initTestCase() {
    Settings::shared().setJson("folderOrder", QJsonObject{{"/p", QJsonArray{"a.jpg"}}, {"/q", 3}});
}

void TestFolderOrder::storedValueOfWrongShapeIsIgnored() {
    QVERIFY(!FolderOrder::names("/p"));
}

void TestFolderOrder::ordered_data() {
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    const QStringList abc{"/f/a.jpg", "/f/b.jpg", "/f/c.jpg"};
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
    FolderOrder::save();
}

void TestFolderOrder::burstOfChangesIsOneDelayedWrite() {
    QSignalSpy writes(&Settings::shared(), &Settings::changed);
    QElapsedTimer clock;
    clock.start();
    FolderOrder::set({"1.jpg"}, "/burst/one");
    QTest::qWait(200);
    FolderOrder::set({"2.jpg"}, "/burst/two");
    QTRY_COMPARE_WITH_TIMEOUT(writes.size(), 1, 3000);
    QVERIFY2(clock.elapsed() >= 450, "written before the delay");
    QTest::qWait(700);
    QCOMPARE(writes.size(), 1);
    const QJsonObject stored = Settings::shared().json("folderOrder").toObject();
    QCOMPARE(stored.value("/burst/one").toArray(), QJsonArray{"1.jpg"});
    QCOMPARE(stored.value("/burst/two").toArray(), QJsonArray{"2.jpg"});
    QVERIFY(stored.contains("/a/b"));
}

void TestFolderOrder::quitWritesPendingOrderAtOnce() {
    FolderOrder::set({"z.jpg"}, "/quit");
    FolderOrder::save();
    // Another reader of the same file sees it at once.
    Settings reader(Settings::defaultFilePath());
    QCOMPARE(reader.json("folderOrder").toObject().value("/quit").toArray(), QJsonArray{"z.jpg"});
    // The delayed save that follows finds nothing pending.
    QSignalSpy writes(&Settings::shared(), &Settings::changed);
    QTest::qWait(700);
    QCOMPARE(writes.size(), 0);
}

MORVANE_TEST_MAIN(TestFolderOrder)
#include "test_folder_order.moc"
