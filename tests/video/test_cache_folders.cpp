// Where the caches of the application go, in a home of the test's own with the names the
// application runs under: one folder after XDG_CACHE_HOME, each kind in a sub-folder, and what
// earlier versions kept in other places found or taken in.
#include "platform/cache_folder.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "video/edit_playback.h"
#include "video/still_movie.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class TestCacheFolders : public QObject {
    Q_OBJECT
private slots:
    // As the application's main() names itself.
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("Morvane")); }
    void everyKindIsASubFolderOfOne_data();
    void everyKindIsASubFolderOfOne();
    void formerSoundtracksAndTurnedCopiesMoveIn_data();
    void formerSoundtracksAndTurnedCopiesMoveIn();
    void aFormerStillMovieIsUsedWhereItIs();
};

namespace {

QString caches() {
    return qEnvironmentVariable("XDG_CACHE_HOME");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

void TestCacheFolders::everyKindIsASubFolderOfOne_data() {
    QTest::addColumn<std::function<QString()>>("folder");
    QTest::addColumn<QString>("kind");
    QTest::newRow("still movies") << std::function(StillMovie::defaultFolder) << "Stills";
    QTest::newRow("soundtracks") << std::function(EditPlayback::defaultFolder) << "Soundtracks";
    QTest::newRow("turned copies") << std::function(EditPlayback::defaultProxyFolder) << "Turned";
}

void TestCacheFolders::everyKindIsASubFolderOfOne() {
    QFETCH(std::function<QString()>, folder);
    QFETCH(QString, kind);
    QCOMPARE(folder(), caches() + "/Morvane/" + kind);
    QCOMPARE(CacheFolder::of(kind), folder());
}

void TestCacheFolders::formerSoundtracksAndTurnedCopiesMoveIn_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("soundtracks") << "Soundtracks";
    QTest::newRow("turned copies") << "Turned";
}

// The first making of the folder takes in what the former one holds; an entry of a name the new
// folder holds already stays where it was, with its folder.
void TestCacheFolders::formerSoundtracksAndTurnedCopiesMoveIn() {
    QFETCH(QString, kind);
    const QString former = caches() + "/Morvane/Morvane/" + kind;
    QCOMPARE(CacheFolder::formerOf(kind), former);
    fixtures::writeFile(former + "/a.caf", "former a");
    fixtures::writeFile(former + "/.b.caf", "former b");
    fixtures::writeFile(former + "/c.caf", "former c");
    const QString folder = CacheFolder::of(kind);
    fixtures::writeFile(folder + "/c.caf", "new c");

    QVERIFY(CacheFolder::make(folder));
    QCOMPARE(entries(folder), (QStringList{".b.caf", "a.caf", "c.caf"}));
    QCOMPARE(fixtures::readFile(folder + "/a.caf"), QByteArray("former a"));
    QCOMPARE(fixtures::readFile(folder + "/c.caf"), QByteArray("new c"));
    QCOMPARE(entries(former), QStringList{"c.caf"});

    QDir(former).removeRecursively();
    QVERIFY(CacheFolder::make(folder));
    QVERIFY(!QFileInfo::exists(former));
}

// Edits kept across a restart name the movies where they were made, so they stay there and an
// unchanged photo's movie is found there without being made again.
void TestCacheFolders::aFormerStillMovieIsUsedWhereItIs() {
    QTemporaryDir dir;
    const QString photo = dir.filePath("p.jpg");
    fixtures::writeImage(photo, 64, 48);
    const QString former = caches() + "/app.morvane/Stills";
    QCOMPARE(CacheFolder::formerOf("Stills"), former);
    const Result<QString> made = StillMovie::movie(photo, former);
    QVERIFY(made);
    const int decodes = StillMovie::decodeCount();

    const Result<QString> found = StillMovie::movie(photo);
    QVERIFY(found);
    QCOMPARE(*found, *made);
    QCOMPARE(StillMovie::decodeCount(), decodes);

    const QString other = dir.filePath("q.jpg");
    fixtures::writeImage(other, 64, 48);
    const Result<QString> fresh = StillMovie::movie(other);
    QVERIFY(fresh);
    QCOMPARE(QFileInfo(*fresh).path(), caches() + "/Morvane/Stills");
}

MORVANE_TEST_MAIN(TestCacheFolders)
#include "test_cache_folders.moc"
