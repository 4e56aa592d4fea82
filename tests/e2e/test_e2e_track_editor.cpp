#include "accessible_app.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QProcess>
#include <QTemporaryDir>

// Editing a video in the real application under an X server: the track editor opens under the
// controls with one block for the whole clip, and C at the playhead splits it in two, as the
// accessibility tree tells.
namespace {

using e2e::effectTimeoutMs;

bool makeClip(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x180:r=30:d=12", "-c:v",
                  "libx264", "-pix_fmt", "yuv420p", "-g", "30", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

} // namespace

class TestE2ETrackEditor : public QObject {
    Q_OBJECT
private slots:
    void theEditorShowsTheClipAndCSplitsIt();
};

void TestE2ETrackEditor::theEditorShowsTheClipAndCSplitsIt() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("trip/a.mp4"));
    fixtures::writeFile(clip, "");
    QVERIFY(makeClip(clip));
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"a.mp4", {}}).has_value(), e2e::launchTimeoutMs);
    const auto press = [&](const QStringList& keys) {
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = e2e::focusShownWindow(app.processId())).isEmpty(),
                                 effectTimeoutMs);
        e2e::xdotool(QStringList{"key"} + keys);
    };

    QVERIFY(!accessible.find({"Timeline", "list"}));
    press({"Return"});
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"Timeline", "list"}).has_value(), effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"12.0 s", "list item"}).has_value(), effectTimeoutMs);

    // Played for a moment, the playhead stands inside the clip, where C splits it.
    press({"space"});
    QTest::qWait(1500);
    press({"space"});
    press({"c"});
    QTRY_VERIFY_WITH_TIMEOUT(!accessible.find({"12.0 s", "list item"}).has_value(),
                             effectTimeoutMs);
    QVERIFY(accessible.find({{}, "list item"}).has_value());

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2ETrackEditor)
#include "test_e2e_track_editor.moc"
