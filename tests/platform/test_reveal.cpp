#include "platform/paths.h"
#include "platform/reveal.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDBusConnection>
#include <QUrl>

namespace {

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
             done(answers);
         },
         [&](const QUrl& location) {
             recorded.opened.append(location.toString());
             return true;
         }});
    action();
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
};

void TestReveal::revealReachesTheFileManager_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QStringList>("opened");
    const QStringList two{"/p/a b/x.jpg", "/p/a b/#1 ?.jpg"};
    const QStringList twoURIs{"file:///p/a%20b/x.jpg", "file:///p/a%20b/%231%20%3F.jpg"};
    QTest::newRow("items shown") << two << QString() << true << "ShowItems" << twoURIs
                                 << QStringList();
    QTest::newRow("items without a file manager")
        << two << QString() << false << "ShowItems" << twoURIs << QStringList{"file:///p/a b"};
    QTest::newRow("items of several folders, each opened once")
        << QStringList{"/p/a/x.jpg", "/p/b/y.jpg", "/p/a/z.jpg"} << QString() << false
        << "ShowItems" << QStringList{"file:///p/a/x.jpg", "file:///p/b/y.jpg", "file:///p/a/z.jpg"}
        << QStringList{"file:///p/a", "file:///p/b"};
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
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morvane-test-bus");
    if (QDBusConnection::sessionBus().isConnected())
        QSKIP("a session bus was connected before this test; nothing may open on it");
    std::optional<bool> answered;
    Reveal::systemDesktop().callFileManager("ShowItems", {"file:///tmp"},
                                            [&](bool ok) { answered = ok; });
    QVERIFY(QTest::qWaitFor([&] { return answered.has_value(); }, 5000));
    QCOMPARE(answered, false);
}

void TestReveal::showTrashOpensTheTrashElseItsFiles_data() {
    QTest::addColumn<bool>("desktopKnowsTheTrash");
    QTest::addColumn<bool>("desktopOpensFolders");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("shown");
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
         [&](const QUrl& location) {
             asked.append(location.toString());
             return location.isLocalFile() ? desktopOpensFolders : desktopKnowsTheTrash;
         }});
    const bool shown = Reveal::showTrash();
    Reveal::setDesktop({});
    QCOMPARE(asked, opened);
    QTEST(shown, "shown");
}

MORVANE_TEST_MAIN(TestReveal)
#include "test_reveal.moc"
