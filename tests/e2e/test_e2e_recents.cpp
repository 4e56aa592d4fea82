#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

// Opening a folder from Recents in the real application moves it to the top of Recents; the keys
// pressed next are the viewer's: Return opens the editor of the video shown, not the row that
// took the folder's old place in the list.
class TestE2ERecents : public QObject {
    Q_OBJECT
private slots:
    void returnAfterOpeningARecentFolderEditsItsVideo();
};

void TestE2ERecents::returnAfterOpeningARecentFolderEditsItsVideo() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const QString start = QDir::homePath() + QStringLiteral("/Start");
    const QString bad = QDir::homePath() + QStringLiteral("/Bad");
    const QString trip = QDir::homePath() + QStringLiteral("/Trip");
    fixtures::writeImage(start + QStringLiteral("/a.jpg"));
    fixtures::writeFile(bad + QStringLiteral("/bad.mp4"), "not played here");
    // A video that can't play offers no editing, so the one edited here plays.
    QVERIFY(e2e::makeClip(trip + QStringLiteral("/trip.mp4"), {.seconds = 2}));
    // Recents, newest first, once Start is open: Start, Bad, Trip.
    QSettings(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"),
              QSettings::IniFormat)
        .setValue(QStringLiteral("recentFolders"),
                  QStringLiteral("[\"%1\",\"%2\"]").arg(bad, trip));
    QProcess app;
    const QString window = e2e::launch(app, start);
    QVERIFY(!window.isEmpty());
    e2e::AccessibleApp tree(app.processId());
    const auto title = [&] { return e2e::run("xdotool", {"getwindowname", window}); };

    std::optional<e2e::AccessibleApp::Node> row;
    QTRY_VERIFY_WITH_TIMEOUT((row = tree.find({"Trip", "tree item"})), e2e::effectTimeoutMs);
    e2e::clickAt(tree.extents(*row).center(), 1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Trip — 1 / 1"), e2e::effectTimeoutMs);

    QVERIFY(e2e::press(app.processId(), {"Return"}));
    const QString video =
        QUrl::fromLocalFile(trip + QStringLiteral("/trip.mp4")).toString(QUrl::FullyEncoded);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::settingsText().contains(video), e2e::effectTimeoutMs);
    QCOMPARE(title(), QString("Trip — 1 / 1"));
    app.terminate();
    QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2ERecents)
#include "test_e2e_recents.moc"
