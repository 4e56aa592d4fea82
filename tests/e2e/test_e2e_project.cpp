#include "accessible_app.h"
#include "e2e_media.h"
#include "platform/settings.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

// Projects in the real application: one started from a file's menu shows in the sidebar, is kept
// in the settings, and is there again after a restart; the files of a project drag from their
// sidebar rows into the editor of its video.
namespace {

using e2e::effectTimeoutMs;

// The editor's segment track and audio lane start this far below its top; the track keeps 8 free
// at either end and the mute column's 38 at the right.
constexpr int trackTop = 22;
constexpr int laneTop = 82;
constexpr int trackEnd = 8 + 38;

// The project of the video gathering the files, as the settings keep it.
void storeProject(const QString& video, const QStringList& media) {
    Settings settings(Settings::defaultFilePath());
    const auto url = [](const QString& path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    };
    QJsonArray gathered;
    for (const QString& file : media)
        gathered.append(url(file));
    settings.setJson(QStringLiteral("projects"),
                     QJsonArray{QJsonObject{{QStringLiteral("video"), url(video)},
                                            {QStringLiteral("media"), gathered}}});
    settings.sync();
}

// Presses the left button at from, moves in steps, as a hand does, and lets go at to: the drag
// begins once the pointer has travelled a little with the button held.
void dragBetween(QPoint from, QPoint to) {
    e2e::pointerTo(from);
    e2e::xdotool({"mousedown", "1"});
    QTest::qWait(150);
    const int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        e2e::pointerTo(from + (to - from) * step / steps);
        QTest::qWait(60);
    }
    QTest::qWait(300);
    e2e::xdotool({"mouseup", "1"});
}

} // namespace

class TestE2EProject : public QObject {
    Q_OBJECT
private slots:
    void aProjectStartedFromAMenuStays();
    void theProjectsFilesDragIntoTheEditor();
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

// A photo and a video dragged from their project rows onto the segment track join the edit at
// its end, and music dragged onto the audio lane joins the lane: the editor stays open on the
// project's video all along. A plain click on a row then opens its file.
void TestE2EProject::theProjectsFilesDragIntoTheEditor() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const QString trip = QDir::homePath() + QStringLiteral("/edit");
    const QString media = QDir::homePath() + QStringLiteral("/media");
    const QString video = trip + QStringLiteral("/a.mp4");
    QVERIFY(e2e::makeClip(video, {.seconds = 6}));
    QVERIFY(e2e::makeClip(media + QStringLiteral("/b.mp4"), {.seconds = 2}));
    fixtures::writeImage(media + QStringLiteral("/photo.jpg"));
    QVERIFY(e2e::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=880:duration=2", "-c:a", "aac",
                         media + QStringLiteral("/song.m4a")}));
    storeProject(video, {media + QStringLiteral("/photo.jpg"), media + QStringLiteral("/b.mp4"),
                         media + QStringLiteral("/song.m4a")});
    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    e2e::AccessibleApp tree(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(tree.find({"a.mp4", "animation"}).has_value(), e2e::launchTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"Return"}));
    std::optional<e2e::AccessibleApp::Node> timeline;
    QTRY_VERIFY_WITH_TIMEOUT((timeline = tree.find({"Timeline", "list"})), effectTimeoutMs);
    const auto blocks = [&] { return tree.childNames(*timeline, "list item"); };
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), QStringList{"6.0 s"}, effectTimeoutMs);
    std::optional<e2e::AccessibleApp::Node> laneSwitch;
    QTRY_VERIFY_WITH_TIMEOUT((laneSwitch = tree.find({"Mute Audio Track", {}})), effectTimeoutMs);
    QVERIFY(!tree.isEnabled(*laneSwitch));

    const QRect editor = tree.extents(*timeline);
    const QPoint trackEndPoint(editor.right() - trackEnd, editor.top() + trackTop + 28);
    const QPoint laneStart(editor.left() + 14, editor.top() + laneTop + 14);
    const auto rowOf = [&](const QString& name) {
        const std::optional<e2e::AccessibleApp::Node> row = tree.find({name, "tree item"});
        return row ? tree.extents(*row).center() : QPoint();
    };
    const auto editorOpen = [&] {
        return tree.find({"Timeline", "list"}).has_value() &&
               tree.find({"a.mp4", "animation"}).has_value();
    };
    // The blocks are read only while the editor they belong to is still there.
    const auto joined = [&](qsizetype count) { return !editorOpen() || blocks().size() == count; };

    for (const char* name : {"photo.jpg", "b.mp4", "song.m4a"})
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(name).isNull(), effectTimeoutMs);
    dragBetween(rowOf("photo.jpg"), trackEndPoint);
    // The photo joins as its still movie, made first.
    QTRY_VERIFY_WITH_TIMEOUT(joined(2), 60000);
    QVERIFY(editorOpen());
    QCOMPARE(blocks().first(), QString("6.0 s"));

    dragBetween(rowOf("b.mp4"), trackEndPoint);
    QTRY_VERIFY_WITH_TIMEOUT(joined(3), effectTimeoutMs);
    QVERIFY(editorOpen());
    QCOMPARE(blocks().last(), QString("2.0 s"));

    dragBetween(rowOf("song.m4a"), laneStart);
    QTRY_VERIFY_WITH_TIMEOUT(tree.isEnabled(*laneSwitch), effectTimeoutMs);
    QVERIFY(editorOpen());

    e2e::clickAt(rowOf("b.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(tree.find({"b.mp4", "animation"}).has_value(), effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!tree.find({"Timeline", "list"}), effectTimeoutMs);

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EProject)
#include "test_e2e_project.moc"
