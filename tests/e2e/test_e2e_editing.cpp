#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QUrl>

// Opening the video editor in the real application gives the video on screen a project, which
// is stored in the settings file at once and once only.
class TestE2EEditing : public QObject {
    Q_OBJECT
private slots:
    void returnOnAVideoStoresItsProject();
};

void TestE2EEditing::returnOnAVideoStoresItsProject() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("trip/clip.mp4"));
    // The editor opens on any video shown, whether its player can play it or not.
    fixtures::writeFile(video, "not played here");
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(
        e2e::run("xdotool", {"getwindowname", e2e::focusShownWindow(app.processId())}),
        QString("trip — 1 / 1"), e2e::effectTimeoutMs);

    e2e::xdotool({"key", "Return"});
    const QString url = QUrl::fromLocalFile(video).toString(QUrl::FullyEncoded);
    const auto stored = [&] { return e2e::settingsText().contains(url); };
    QTRY_VERIFY_WITH_TIMEOUT(stored(), e2e::effectTimeoutMs);
    const QString text = e2e::settingsText();
    QVERIFY(text.contains(QStringLiteral("Project 1")));
    // Escape closes the editor, Return opens it again: still one project.
    e2e::xdotool({"key", "Escape"});
    e2e::xdotool({"key", "Return"});
    e2e::xdotool({"key", "Escape"});
    app.terminate();
    QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
    QCOMPARE(e2e::settingsText().count(url), 1);
    QVERIFY(!e2e::settingsText().contains(QStringLiteral("Project 2")));
}

MORVANE_TEST_MAIN(TestE2EEditing)
#include "test_e2e_editing.moc"
