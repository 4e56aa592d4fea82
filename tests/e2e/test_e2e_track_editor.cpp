#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/test_home.h"

#include <QProcess>
#include <QTemporaryDir>

// Editing a video in the real application under an X server: the track editor opens under the
// controls with one block for the whole clip, and C at the playhead splits it in two, as the
// accessibility tree tells.
namespace {

using e2e::effectTimeoutMs;

} // namespace

class TestE2ETrackEditor : public QObject {
    Q_OBJECT
private slots:
    void theEditorShowsTheClipAndCSplitsIt();
};

void TestE2ETrackEditor::theEditorShowsTheClipAndCSplitsIt() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const e2e::Clip clip{.seconds = 12, .lumaPerSecond = 15};
    QVERIFY(e2e::makeClip(dir.filePath(QStringLiteral("trip/a.mp4")), clip));
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    std::optional<e2e::AccessibleApp::Node> canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = accessible.find({"a.mp4", "animation"})).has_value(),
                             e2e::launchTimeoutMs);

    QVERIFY(!accessible.find({"Timeline", "list"}));
    QVERIFY(e2e::press(app.processId(), {"Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"Timeline", "list"}).has_value(), effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"12.0 s", "list item"}).has_value(), effectTimeoutMs);

    // Played past its first second, the playhead stands inside the clip, where C splits it.
    QVERIFY(e2e::press(app.processId(), {"space"}));
    const QRect area = accessible.extents(*canvas);
    const QPoint middle(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::secondShown(middle, clip.lumaPerSecond) > 1, effectTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"space"}));
    QVERIFY(e2e::press(app.processId(), {"c"}));
    QTRY_VERIFY_WITH_TIMEOUT(!accessible.find({"12.0 s", "list item"}).has_value(),
                             effectTimeoutMs);
    QVERIFY(accessible.find({{}, "list item"}).has_value());

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2ETrackEditor)
#include "test_e2e_track_editor.moc"
