#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <utility>

// An edit outlives the program: made in the real application under an X server (a split at a
// place picked on the ruler, a piece duplicated), it is there again after Ctrl+Q and a new start
// on the same folder, block for block, and Ctrl+Shift+E writes it at its edited length. A split
// made after a click on the playback bar is stored where the frame shown starts.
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

// The source ranges of the video's pieces as the stored edit on disk has them, in order; empty
// while none is stored.
QList<std::pair<double, double>> storedPieces(const QString& video) {
    const QSettings settings(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"),
                             QSettings::IniFormat);
    const QJsonObject edits =
        QJsonDocument::fromJson(settings.value(QStringLiteral("edits")).toString().toUtf8())
            .object();
    const QJsonValue edit = edits.contains(video)
                                ? edits.value(video)
                                : edits.value(QFileInfo(video).canonicalFilePath());
    QList<std::pair<double, double>> pieces;
    for (const QJsonValue& segment : edit[QStringLiteral("segments")].toArray())
        pieces.append({segment[QStringLiteral("start")].toDouble(),
                       segment[QStringLiteral("end")].toDouble()});
    return pieces;
}

} // namespace

class TestE2EStoredEdit : public QObject {
    Q_OBJECT
private slots:
    void anEditIsBackAfterARestart();
    void aSplitAfterAClickIsOnTheFrameShown();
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

// A click on the playback bar near 3 s of a clip of 30 frames a second lands a few milliseconds
// before 3 s and shows frame 90; C splits at that frame's start, 3.000 s, as the edit stored on
// disk says.
void TestE2EStoredEdit::aSplitAfterAClickIsOnTheFrameShown() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    const QString video = trip + QStringLiteral("/a.mp4");
    const e2e::Clip tenSeconds{.seconds = 10, .lumaPerSecond = 20};
    QVERIFY(e2e::makeClip(video, tenSeconds));
    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    std::optional<e2e::AccessibleApp::Node> canvas, bar;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = accessible.find({"a.mp4", "animation"})).has_value(),
                             e2e::launchTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT((bar = accessible.find({"Timeline", "slider"})).has_value(),
                             effectTimeoutMs);
    const QRect area = accessible.extents(*canvas);
    const QPoint middle(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::secondShown(middle, tenSeconds.lumaPerSecond) < 0.5,
                             effectTimeoutMs);

    // The bar's width spans the clip; the pixel nearest 2.985 s is one whose frame to show is
    // frame 90, though its time is before it.
    const QRect track = accessible.extents(*bar);
    const int x = int(std::lround(track.width() * 2.985 / tenSeconds.seconds));
    const double clicked = tenSeconds.seconds * x / track.width();
    QVERIFY2(clicked > 2.972 && clicked < 3.0, qPrintable(QString::number(clicked)));
    e2e::clickAt({track.left() + x, track.center().y()});
    QTRY_VERIFY_WITH_TIMEOUT(
        std::abs(e2e::secondShown(middle, tenSeconds.lumaPerSecond) - 3) < 0.15, effectTimeoutMs);
    // The frame's time follows its picture at once; a moment covers a loaded machine.
    QTest::qWait(300);
    QVERIFY(e2e::press(app.processId(), {"c"}));
    QList<std::pair<double, double>> pieces;
    QTRY_VERIFY_WITH_TIMEOUT((pieces = storedPieces(video)).size() == 2, effectTimeoutMs);
    QVERIFY2(std::abs(pieces[0].second - 3.0) < 1e-6 && std::abs(pieces[1].first - 3.0) < 1e-6,
             qPrintable(QStringLiteral("split at %1").arg(pieces[0].second, 0, 'f', 4)));

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EStoredEdit)
#include "test_e2e_stored_edit.moc"
