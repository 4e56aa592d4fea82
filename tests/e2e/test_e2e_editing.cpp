#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

// Opening the video editor in the real application gives the video on screen a project, which
// is stored in the settings file at once and once only; a video that can't be played offers no
// editing at all, nor playing, also when the keys come while it still loads.
namespace {

// Random bytes named like a video, the seed making them the same on every run.
void writeNoise(const QString& path, int bytes, quint32 seed) {
    QByteArray noise(bytes, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(noise.data()),
                                     noise.size() / int(sizeof(quint32)));
    fixtures::writeFile(path, noise);
}

} // namespace

class TestE2EEditing : public QObject {
    Q_OBJECT
private slots:
    void returnOnAVideoStoresItsProject();
    void aVideoThatCantPlayOffersNoEditing();
    void keysWhileABadFileLoadsWaitForItsFailure();
};

void TestE2EEditing::returnOnAVideoStoresItsProject() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("trip/clip.mp4"));
    QVERIFY(e2e::makeClip(video, {.seconds = 2}));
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

// Random bytes named like a video: once its player has given up, the editor's button is greyed
// out, and neither Return nor Ctrl+E makes a project.
void TestE2EEditing::aVideoThatCantPlayOffersNoEditing() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    writeNoise(dir.filePath(QStringLiteral("trip/x.mp4")), 64 * 1024, 52);
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp tree(app.processId());
    std::optional<e2e::AccessibleApp::Node> edit;
    QTRY_VERIFY_WITH_TIMEOUT((edit = tree.find({"Edit Video", "push button"})),
                             e2e::launchTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!tree.isEnabled(*edit), e2e::effectTimeoutMs);

    QVERIFY(e2e::press(app.processId(), {"Return"}));
    QVERIFY(e2e::press(app.processId(), {"ctrl+e"}));
    // A project would be stored at once; give the keys the time to reach the window.
    QTest::qWait(1500);
    QVERIFY(!tree.isEnabled(*edit));
    QVERIFY(!e2e::settingsText().contains(QStringLiteral("x.mp4")));
    app.terminate();
    QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
    QVERIFY(!e2e::settingsText().contains(QStringLiteral("x.mp4")));
}

// Twenty megabytes of noise named like a video: the player reads through much of it, for
// seconds, before it gives up. Return and Space pressed meanwhile neither open the editor nor
// make a project, and the play button never turns to Pause.
void TestE2EEditing::keysWhileABadFileLoadsWaitForItsFailure() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    writeNoise(dir.filePath(QStringLiteral("trip/x.mp4")), 20 * 1024 * 1024, 61);
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp tree(app.processId());
    std::optional<e2e::AccessibleApp::Node> edit;
    QTRY_VERIFY_WITH_TIMEOUT((edit = tree.find({"Edit Video", "push button"})),
                             e2e::launchTimeoutMs);
    QVERIFY2(tree.isEnabled(*edit), "the file is still loading");
    QVERIFY(e2e::press(app.processId(), {"Return", "space"}));
    QVERIFY2(tree.isEnabled(*edit), "the keys came while the file loaded");
    QTest::qWait(1000);
    QVERIFY(!tree.find({"Timeline", "list"}));
    QVERIFY(!e2e::settingsText().contains(QStringLiteral("x.mp4")));
    QVERIFY(!tree.find({"Pause", "push button"}));

    QTRY_VERIFY_WITH_TIMEOUT(!tree.isEnabled(*edit), 60000);
    QVERIFY(e2e::press(app.processId(), {"space"}));
    QTest::qWait(1000);
    QVERIFY(!tree.find({"Timeline", "list"}));
    QVERIFY(!e2e::settingsText().contains(QStringLiteral("x.mp4")));
    QVERIFY(tree.find({"Play", "push button"}));
    QVERIFY(!tree.find({"Pause", "push button"}));
    app.terminate();
    QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
    QVERIFY(!e2e::settingsText().contains(QStringLiteral("x.mp4")));
}

MORVANE_TEST_MAIN(TestE2EEditing)
#include "test_e2e_editing.moc"
