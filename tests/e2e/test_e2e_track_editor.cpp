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
    QVERIFY(e2e::makeClip(dir.filePath(QStringLiteral("trip/a.mp4")), {.seconds = 12}));
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"a.mp4", "animation"}).has_value(),
                             e2e::launchTimeoutMs);

    QVERIFY(!accessible.find({"Timeline", "list"}));
    QVERIFY(e2e::press(app.processId(), {"Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"Timeline", "list"}).has_value(), effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"12.0 s", "list item"}).has_value(), effectTimeoutMs);

    // Played for a moment, the playhead stands inside the clip, where C splits it.
    QVERIFY(e2e::press(app.processId(), {"space"}));
    QTest::qWait(1500);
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
