/*
 * Checks what Reveal asks of the desktop to show items, folders and the Trash, and what it opens
 * instead when the first request fails. A desktop here is a pair of callbacks, one that calls the
 * file manager and one that opens a location, and each reports success through done. Some tests
 * install their own pair with Reveal::setDesktop, record the requests, and set an empty one before
 * their locals go. The others call the system's desktop directly, with the bus address or the path
 * of programs changed around it.
 */
#include "platform/paths.h"
#include "platform/reveal.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDBusConnection>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// An empty method means that the file manager was not called. The opened list holds the fallback
// locations in the order they were asked for.
struct Recorded {
    QString method;
    QStringList uris;
    QStringList opened;
};

// Records what would reach the desktop; the file manager answers as told.
Recorded reveal(const std::function<void()>& action, bool answers) {
    Recorded recorded;
    Reveal::setDesktop(
        {[&](const QString& method, const QStringList& uris, std::function<void(bool)> done) {
             recorded.method = method;
             recorded.uris = uris;
             // The answer comes before the callback returns, so a fallback has already run when
             // action() ends and nothing needs to be waited for.
             done(answers);
         },
         [&](const QUrl& location, std::function<void(bool)> done) {
             recorded.opened.append(location.toString());
             done(true);
         }});
    action();
    // The callbacks refer to locals of this function, so they must be taken out before it returns.
    Reveal::setDesktop({});
    return recorded;
}

} // namespace

class TestReveal : public QObject {
    Q_OBJECT
private slots:
    void revealReachesTheFileManager_data();
    void revealReachesTheFileManager();
    void missingSessionBusIsAFailedCall();
    void showTrashOpensTheTrashElseItsFiles_data();
    void showTrashOpensTheTrashElseItsFiles();
    void theOpenerExitTellsWhetherItOpened_data();
    void theOpenerExitTellsWhetherItOpened();
};

void TestReveal::revealReachesTheFileManager_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QStringList>("opened");
    const QStringList two{"/p/a b/x.jpg", "/p/a b/#1 ?.jpg"};
    // The # and ? of the second name have to be escaped, or they would begin a fragment and a
    // query and cut the path short.
    const QStringList twoURIs{"file:///p/a%20b/x.jpg", "file:///p/a%20b/%231%20%3F.jpg"};
    QTest::newRow("items shown") << two << QString() << true << "ShowItems" << twoURIs
                                 << QStringList();
    // Both items lie in one folder, so it is opened once. The space shows unescaped because the
    // recorder uses QUrl::toString, while the file manager receives %20.
    QTest::newRow("items without a file manager")
        << two << QString() << false << "ShowItems" << twoURIs << QStringList{"file:///p/a b"};
    // The file manager still gets the three items in one call. After its refusal their folders are
    // opened in order of first appearance, so the third item adds nothing.
    QTest::newRow("items of several folders, each opened once")
        << QStringList{"/p/a/x.jpg", "/p/b/y.jpg", "/p/a/z.jpg"} << QString() << false
        << "ShowItems" << QStringList{"file:///p/a/x.jpg", "file:///p/b/y.jpg", "file:///p/a/z.jpg"}
        << QStringList{"file:///p/a", "file:///p/b"};
    // Nothing to show means no call, and so no fallback either, although the file manager would
    // refuse.
    QTest::newRow("no items") << QStringList() << QString() << false << QString() << QStringList()
                              << QStringList();
    QTest::newRow("folder shown") << QStringList() << "/p/Liked" << true << "ShowFolders"
                                  << QStringList{"file:///p/Liked"} << QStringList();
    QTest::newRow("folder without a file manager")
        << QStringList() << "/p/Liked" << false << "ShowFolders" << QStringList{"file:///p/Liked"}
        << QStringList{"file:///p/Liked"};
}

void TestReveal::revealReachesTheFileManager() {
    QFETCH(QStringList, items);
    QFETCH(QString, folder);
    QFETCH(bool, answers);
    QFETCH(QString, method);
    QFETCH(QStringList, uris);
    QFETCH(QStringList, opened);
    const Recorded recorded = reveal(
        [&] {
            // The row without items has no folder either, so it comes through showItems with an
            // empty list.
            if (folder.isEmpty())
                Reveal::showItems(items);
            else
                Reveal::openFolder(folder);
        },
        answers);
    QCOMPARE(recorded.method, method);
    QCOMPARE(recorded.uris, uris);
    QCOMPARE(recorded.opened, opened);
}

// Without a session bus the call fails at once, so the fallback runs.
void TestReveal::missingSessionBusIsAFailedCall() {
    // The address must be set before the first use of sessionBus(), which keeps one connection for
    // the whole process. If one is already connected, the test would reach a real file manager, so
    // it is skipped.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morvane-test-bus");
    if (QDBusConnection::sessionBus().isConnected())
        QSKIP("a session bus was connected before this test; nothing may open on it");
    std::optional<bool> answered;
    Reveal::systemDesktop().callFileManager("ShowItems", {"file:///tmp"},
                                            [&](bool ok) { answered = ok; });
    // The answer may need the event loop. The optional keeps "no answer within five seconds" apart
    // from the expected answer, false.
    QVERIFY(QTest::qWaitFor([&] { return answered.has_value(); }, 5000));
    QCOMPARE(answered, false);
}

void TestReveal::showTrashOpensTheTrashElseItsFiles_data() {
    QTest::addColumn<bool>("desktopKnowsTheTrash");
    QTest::addColumn<bool>("desktopOpensFolders");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("shown");
    // The Trash's own location is tried first; the folder of its files follows only after a
    // refusal, and the last answer is the one reported.
    const QString trash = "trash:///";
    const QString files =
        QUrl::fromLocalFile(paths::appending(Trash::homeTrash(), "files")).toString();
    QTest::newRow("the desktop shows the Trash") << true << true << QStringList{trash} << true;
    QTest::newRow("it does not") << false << true << QStringList{trash, files} << true;
    QTest::newRow("nothing shows it") << false << false << QStringList{trash, files} << false;
}

void TestReveal::showTrashOpensTheTrashElseItsFiles() {
    QFETCH(bool, desktopKnowsTheTrash);
    QFETCH(bool, desktopOpensFolders);
    QFETCH(QStringList, opened);
    QStringList asked;
    Reveal::setDesktop(
        {[](const QString&, const QStringList&, std::function<void(bool)> done) { done(false); },
         [&](const QUrl& location, std::function<void(bool)> done) {
             asked.append(location.toString());
             done(location.isLocalFile() ? desktopOpensFolders : desktopKnowsTheTrash);
         }});
    std::optional<bool> shown;
    Reveal::showTrash([&](bool answer) { shown = answer; });
    Reveal::setDesktop({});
    QCOMPARE(asked, opened);
    // Stops the test when no answer came, before the optional is read below.
    QVERIFY(shown);
    QTEST(*shown, "shown");
}

void TestReveal::theOpenerExitTellsWhetherItOpened_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("opened");
    QTest::newRow("an application took it") << 0 << true;
    // What xdg-open says when nothing opens the location, after it started without trouble.
    QTest::newRow("no method available") << 3 << false;
}

// The system's opener is an xdg-open of the test's own, first on the path, that notes what it
// was asked to open and ends as told.
void TestReveal::theOpenerExitTellsWhetherItOpened() {
    QFETCH(int, exitCode);
    QTemporaryDir bin;
    const QString opener = bin.filePath("xdg-open");
    // The script writes its first argument without a newline, so the file can be compared with the
    // location as it is. The first arg() fills %1 with the file to write, the second fills %2 with
    // the exit code.
    fixtures::writeFile(opener, QString("#!/bin/sh\nprintf '%s' \"$1\" > \"%1\"\nexit %2\n")
                                    .arg(bin.filePath("asked"))
                                    .arg(exitCode)
                                    .toUtf8());
    // Without the execute bit the search along PATH would pass over the script and might start the
    // real opener.
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    // The guard puts the path back also when a failed check returns early.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

    std::optional<bool> opened;
    Reveal::systemDesktop().open(QUrl("trash:///"), [&](bool answer) { opened = answer; });

    // The opener runs as a process of its own, so its exit is waited for. Once it is known, the
    // file the script wrote is complete and can be read.
    QTRY_VERIFY(opened.has_value());
    QTEST(*opened, "opened");
    QCOMPARE(fixtures::readFile(bin.filePath("asked")), QByteArray("trash:///"));
}

MORVANE_TEST_MAIN(TestReveal)
#include "test_reveal.moc"
