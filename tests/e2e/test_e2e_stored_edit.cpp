#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/test_home.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

// An edit outlives the program: made in the real application under an X server (a split at a
// place picked on the ruler, a piece duplicated), it is there again after Ctrl+Q and a new start
// on the same folder, block for block, and Ctrl+Shift+E writes it at its edited length.
namespace {

using e2e::effectTimeoutMs;

const e2e::Clip clip{.seconds = 6, .lumaPerSecond = 30};

// The editor's blocks once it is open under the folder's video.
struct Editor {
    e2e::AccessibleApp accessible;
    std::optional<e2e::AccessibleApp::Node> timeline;

    explicit Editor(const QProcess& app) : accessible(app.processId()) {}
    [[nodiscard]] bool open(const QProcess& app) {
        return QTest::qWaitFor(
                   [&] {
                       return accessible.find({"a.mp4", "animation"}).has_value();
                   },
                   e2e::launchTimeoutMs) &&
               e2e::press(app.processId(), {"Return"}) &&
               QTest::qWaitFor(
                   [&] {
                       return (timeline = accessible.find({"Timeline", "list"})).has_value();
                   },
                   effectTimeoutMs);
    }
    QStringList blocks() const { return accessible.childNames(*timeline, "list item"); }
};

} // namespace

class TestE2EStoredEdit : public QObject {
    Q_OBJECT
private slots:
    void anEditIsBackAfterARestart();
};

void TestE2EStoredEdit::anEditIsBackAfterARestart() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    QVERIFY(e2e::makeClip(trip + QStringLiteral("/a.mp4"), clip));
    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    Editor first(app);
    QVERIFY(first.open(app));
    QTRY_COMPARE_WITH_TIMEOUT(first.blocks(), QStringList{"6.0 s"}, effectTimeoutMs);

    // The ruler puts the playhead where it is pressed, C splits there; a click on a block
    // selects it and Ctrl+D puts a copy after it. The track keeps 8 free at either end and the
    // mute column's 38 at the right.
    const QRect editor = first.accessible.extents(*first.timeline);
    const double pointsPerSecond = (editor.width() - 54) / clip.seconds;
    e2e::clickAt({editor.left() + 8 + int(std::lround(2 * pointsPerSecond)), editor.top() + 9});
    QVERIFY(e2e::press(app.processId(), {"c"}));
    QTRY_COMPARE_WITH_TIMEOUT(first.blocks().size(), 2, effectTimeoutMs);
    const QString last = first.blocks().last();
    e2e::clickAt(first.accessible.extents(*first.accessible.find({last, "list item"})).center());
    QVERIFY(e2e::press(app.processId(), {"ctrl+d"}));
    QTRY_COMPARE_WITH_TIMEOUT(first.blocks().size(), 3, effectTimeoutMs);
    const QStringList edited = first.blocks();
    double length = 0;
    for (const QString& block : edited)
        length += block.section(' ', 0, 0).toDouble();
    QVERIFY2(length > clip.seconds + 1, qPrintable(edited.join(", ")));

    QTRY_VERIFY_WITH_TIMEOUT(e2e::settingsText().contains(QStringLiteral("edits=")),
                             effectTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"ctrl+q"}));
    QVERIFY(app.waitForFinished(effectTimeoutMs));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);

    QProcess again;
    QVERIFY(!e2e::launch(again, trip).isEmpty());
    Editor second(again);
    QVERIFY(second.open(again));
    QTRY_COMPARE_WITH_TIMEOUT(second.blocks(), edited, effectTimeoutMs);
    QVERIFY(e2e::press(again.processId(), {"ctrl+shift+e"}));
    QString written;
    QTRY_VERIFY_WITH_TIMEOUT(!(written = e2e::editedVideoIn(trip)).isEmpty(), 60000);
    QVERIFY2(std::abs(e2e::lengthOf(written) - length) < 0.2,
             qPrintable(QStringLiteral("%1 for %2 s").arg(e2e::lengthOf(written)).arg(length)));

    again.terminate();
    QVERIFY(again.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EStoredEdit)
#include "test_e2e_stored_edit.moc"
