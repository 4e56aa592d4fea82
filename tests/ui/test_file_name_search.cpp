// The sidebar's search by name over a generated home folder: the pause before a walk, what is
// matched and skipped, the ranking and the caps, and cancelling by typing on.
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/sidebar/file_name_search.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace std::chrono_literals;

namespace {

// Names under the home folder; a trailing "/" makes a folder, "a -> b" a link named a to b.
const QStringList homeTree{
    "Café.jpg",
    "cafe-long-name.png",
    "cafe.txt",
    ".cafe.jpg",
    ".hidden/cafe.jpg",
    "Cafe/",
    "Documents/cafe.mov",
    "Documents/CAFÉS/",
    "Documents/Deeper/xcafe.jpg",
    "cafe-link.jpg -> Café.jpg",
    "linked -> Documents",
    "a*b.jpg",
    "a?b.jpg",
    "[ab].jpg",
    "axb.jpg",
    "a.jpg",
    "b.jpg",
};

void makeTree(const QString& home, const QStringList& entries) {
    for (const QString& entry : entries) {
        const QStringList link = entry.split(" -> ");
        if (link.size() == 2)
            fixtures::symlinkTo(home + "/" + link[1], home + "/" + link[0]);
        else if (entry.endsWith('/'))
            fixtures::makeFolder(home + "/" + entry.chopped(1));
        else
            fixtures::writeFile(home + "/" + entry);
    }
}

// Hits as paths under the home folder, a folder with a trailing "/".
QStringList relative(const QList<SearchHit>& hits, const QString& home) {
    QStringList names;
    for (const SearchHit& hit : hits)
        names.append(hit.path.mid(home.size() + 1) + (hit.isFolder ? "/" : ""));
    return names;
}

// Types the text, lets the pause pass and waits for the walk's results.
[[nodiscard]] bool searched(FileNameSearch& search, testing::ManualClock& clock,
                            const QString& text) {
    search.search(text);
    clock.advance(FileNameSearch::pause);
    return QTest::qWaitFor([&] { return !search.isSearching(); }, 10000);
}

// Every walk has ended and what it sent back to the main thread has arrived.
void settle() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

class TestFileNameSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void findsByName_data();
    void findsByName();
    void tooShortTextStopsAtOnce_data();
    void tooShortTextStopsAtOnce();
    void walksOnceTypingPauses();
    void keepsEarlierResultsWhileWaiting();
    void typingCancelsTheRunningWalk();
    void capsReadAndKeptHits();
    void followsWhatTheProgramDoes_data();
    void followsWhatTheProgramDoes();

private:
    QTemporaryDir m_home;
};

void TestFileNameSearch::initTestCase() {
    makeTree(m_home.path(), homeTree);
}

void TestFileNameSearch::findsByName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Folders first, then shorter names; equal lengths in walk order (nearer first, then by name).
    QTest::newRow("case, diacritics, hidden, links, ranking")
        << "cafe"
        << QStringList{"Cafe/",
                       "Documents/CAFÉS/",
                       "Café.jpg",
                       "Documents/cafe.mov",
                       "Documents/Deeper/xcafe.jpg",
                       "cafe-long-name.png"};
    QTest::newRow("diacritics in the text") << "CAFÉ-" << QStringList{"cafe-long-name.png"};
    QTest::newRow("blanks around the text")
        << "  \nxcaf\t" << QStringList{"Documents/Deeper/xcafe.jpg"};
    QTest::newRow("star is literal") << "a*b" << QStringList{"a*b.jpg"};
    QTest::newRow("question mark is literal") << "a?b" << QStringList{"a?b.jpg"};
    QTest::newRow("bracket is literal") << "[ab]" << QStringList{"[ab].jpg"};
    QTest::newRow("nothing") << "zebra" << QStringList{};
}

void TestFileNameSearch::findsByName() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    testing::ManualClock clock;
    FileNameSearch search(m_home.path());

    QVERIFY(searched(search, clock, text));

    QCOMPARE(relative(search.results(), m_home.path()), expected);
}

void TestFileNameSearch::tooShortTextStopsAtOnce_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one letter") << "c";
    QTest::newRow("one letter among blanks") << " \n c \t";
    QTest::newRow("a letter with a combining mark") << QString("e\u0301");
    QTest::newRow("empty") << "";
}

void TestFileNameSearch::tooShortTextStopsAtOnce() {
    QFETCH(QString, text);
    testing::ManualClock clock;
    FileNameSearch search(m_home.path());
    QVERIFY(searched(search, clock, "cafe"));
    QVERIFY(!search.results().isEmpty());
    QSignalSpy walks(&search, &FileNameSearch::walkStarted);

    search.search(text);

    QVERIFY(search.results().isEmpty());
    QVERIFY(!search.isSearching());
    clock.advance(1s);
    QCOMPARE(walks.size(), 0);
}

void TestFileNameSearch::walksOnceTypingPauses() {
    testing::ManualClock clock;
    FileNameSearch search(m_home.path());
    QSignalSpy walks(&search, &FileNameSearch::walkStarted);

    search.search("ca");
    QVERIFY(search.isSearching());
    clock.advance(100ms);
    search.search("caf");
    clock.advance(FileNameSearch::pause - 1ms);
    QCOMPARE(walks.size(), 0);
    clock.advance(1ms);
    clock.advance(1s);

    QCOMPARE(walks.size(), 1);
    QCOMPARE(walks.first().first().toString(), QString("caf"));
    QVERIFY(QTest::qWaitFor([&] { return !search.isSearching(); }, 10000));
    QCOMPARE(search.results().size(), 6);
}

void TestFileNameSearch::keepsEarlierResultsWhileWaiting() {
    testing::ManualClock clock;
    FileNameSearch search(m_home.path());
    QVERIFY(searched(search, clock, "a*b"));
    const QList<SearchHit> earlier = search.results();
    QSignalSpy searching(&search, &FileNameSearch::searchingChanged);

    search.search("zebra");

    QCOMPARE(search.results(), earlier);
    QCOMPARE(searching.size(), 1);
    QVERIFY(search.isSearching());
    clock.advance(FileNameSearch::pause);
    QVERIFY(QTest::qWaitFor([&] { return !search.isSearching(); }, 10000));
    QVERIFY(search.results().isEmpty());
}

void TestFileNameSearch::typingCancelsTheRunningWalk() {
    testing::ManualClock clock;
    FileNameSearch search(m_home.path());
    QSignalSpy results(&search, &FileNameSearch::resultsChanged);
    search.search("cafe");
    clock.advance(FileNameSearch::pause);
    // A walk that ended before the next key may have reported already (under load it can end
    // before its continuation is attached); nothing of it may arrive once the text changed.
    const qsizetype reported = results.size();

    search.search("a*b");
    settle();
    QCOMPARE(results.size(), reported);
    QVERIFY(search.isSearching());

    search.search("a");
    settle();
    QVERIFY(search.results().isEmpty());
    QVERIFY(!search.isSearching());
}

void TestFileNameSearch::capsReadAndKeptHits() {
    QTemporaryDir home;
    QStringList entries;
    for (int i = 0; i < 450; ++i)
        entries.append(QString("hit-%1.jpg").arg(i, 3, 10, QChar('0')));
    // Nearer hits come first in the walk: this folder would rank first, but lies past the 400th.
    entries.append("deeper/hit/");
    makeTree(home.path(), entries);
    testing::ManualClock clock;
    FileNameSearch search(home.path());

    QVERIFY(searched(search, clock, "hit"));

    QCOMPARE(relative(search.results(), home.path()), entries.mid(0, FileNameSearch::keepLimit));
}

// Steps the program takes on files, written "from > to" for a rename or a move, "-path" for the
// Trash and "+path" for putting back, all under the home folder.
void TestFileNameSearch::followsWhatTheProgramDoes_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    const QStringList walked{"Cafe/",
                             "Documents/CAFÉS/",
                             "Café.jpg",
                             "Documents/cafe.mov",
                             "Documents/Deeper/xcafe.jpg",
                             "cafe-long-name.png"};
    QStringList renamed = walked;
    renamed[2] = "liked renamed.jpg";
    QTest::newRow("a hit renamed keeps its place under its new name")
        << QStringList{"Café.jpg > liked renamed.jpg"} << renamed;
    QTest::newRow("hits inside a moved folder follow it")
        << QStringList{"Documents > Cafe/Documents"}
        << QStringList{"Cafe/",
                       "Cafe/Documents/CAFÉS/",
                       "Café.jpg",
                       "Cafe/Documents/cafe.mov",
                       "Cafe/Documents/Deeper/xcafe.jpg",
                       "cafe-long-name.png"};
    QTest::newRow("a name that only begins like a hit's folder")
        << QStringList{"Documents/Deep > x"} << walked;
    QTest::newRow("a file that is no hit") << QStringList{"cafe.txt > bar.txt"} << walked;
    QStringList trashed = walked;
    trashed.removeAt(3);
    QTest::newRow("a hit in the Trash leaves") << QStringList{"-Documents/cafe.mov"} << trashed;
    QTest::newRow("put back, it comes back in its place")
        << QStringList{"-Documents/cafe.mov", "+Documents/cafe.mov"} << walked;
    QTest::newRow("renamed, trashed and put back")
        << QStringList{"Café.jpg > liked renamed.jpg", "-liked renamed.jpg", "+liked renamed.jpg"}
        << renamed;
}

void TestFileNameSearch::followsWhatTheProgramDoes() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    testing::ManualClock clock;
    FileNameSearch search(m_home.path());
    QVERIFY(searched(search, clock, "cafe"));
    const QString home = m_home.path() + "/";

    for (const QString& step : steps) {
        if (const QStringList move = step.split(" > "); move.size() == 2)
            search.followMove(home + move[0], home + move[1]);
        else
            search.followTrash(home + step.mid(1), step.startsWith('-'));
    }

    QCOMPARE(relative(search.results(), m_home.path()), expected);
}

MORVANE_TEST_MAIN(TestFileNameSearch)
#include "test_file_name_search.moc"
