#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QProcess>

// A project started from a file's menu in the real application: it shows in the sidebar, is kept
// in the settings, and is there again after a restart.
namespace {

using e2e::effectTimeoutMs;

} // namespace

class TestE2EProject : public QObject {
    Q_OBJECT
private slots:
    void aProjectStartedFromAMenuStays();
};

void TestE2EProject::aProjectStartedFromAMenuStays() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const QString trip = QDir::homePath() + QStringLiteral("/trip");
    fixtures::writeImage(trip + QStringLiteral("/a.jpg"));
    QVERIFY(e2e::makeClip(trip + QStringLiteral("/v.mp4"), {.seconds = 2}));
    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    e2e::AccessibleApp tree(app.processId());

    // The search finds the video; its row's menu holds Add to Project, whose first entry, with
    // no project yet, is New Project.
    std::optional<e2e::AccessibleApp::Node> field;
    QTRY_VERIFY_WITH_TIMEOUT((field = tree.find({"Search", "text"})), effectTimeoutMs);
    e2e::clickAt(tree.extents(*field).center());
    QTRY_VERIFY_WITH_TIMEOUT(tree.isFocused(*field), effectTimeoutMs);
    e2e::xdotool({"type", "--delay", "30", "v.mp4"});
    std::optional<e2e::AccessibleApp::Node> video;
    QTRY_VERIFY_WITH_TIMEOUT((video = tree.find({"v.mp4", "tree item"})), effectTimeoutMs);
    QVERIFY(!tree.find({"Project 1", "tree item"}));
    e2e::clickAt(tree.extents(*video).center(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::menuShown(app.processId()), effectTimeoutMs);
    // Open, Like, New Folder with Selection, then Add to Project.
    e2e::xdotool({"key", "--delay", "100", "Down", "Down", "Down", "Down", "Right", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(tree.find({"Project 1", "tree item"}), effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::settingsText().contains(trip + QStringLiteral("/v.mp4")),
                             effectTimeoutMs);

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
    QProcess again;
    QVERIFY(!e2e::launch(again, trip).isEmpty());
    e2e::AccessibleApp second(again.processId());
    QTRY_VERIFY_WITH_TIMEOUT(second.find({"Project 1", "tree item"}), effectTimeoutMs);
    again.terminate();
    QVERIFY(again.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EProject)
#include "test_e2e_project.moc"
