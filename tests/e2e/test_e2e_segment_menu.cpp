#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/test_home.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// A segment's menu in the real application under an X server: a right-click on the block of the
// whole clip opens it, and "Save as Clip", chosen with the keyboard, writes the segment as a clip
// file into the destination.
namespace {

using e2e::effectTimeoutMs;

constexpr double clipSeconds = 6;

// The video files in the folders of the folder; the video itself lies beside them.
QStringList writtenIn(const QString& folder) {
    QStringList found;
    QDirIterator files(folder, {"*.mp4", "*.mov"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (QFileInfo(path).path() != folder)
            found.append(path);
    }
    return found;
}

} // namespace

class TestE2ESegmentMenu : public QObject {
    Q_OBJECT
private slots:
    void saveAsClipFromTheBlocksMenu();
};

void TestE2ESegmentMenu::saveAsClipFromTheBlocksMenu() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    const QString clip = trip + QStringLiteral("/a.mp4");
    QVERIFY(e2e::makeClip(clip, {.seconds = clipSeconds}));
    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"a.mp4", "animation"}).has_value(),
                             e2e::launchTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"Return"}));
    std::optional<e2e::AccessibleApp::Node> block;
    QTRY_VERIFY_WITH_TIMEOUT((block = accessible.find({"6.0 s", "list item"})).has_value(),
                             effectTimeoutMs);
    QRect area;
    QTRY_VERIFY_WITH_TIMEOUT(!(area = accessible.extents(*block)).isEmpty(), effectTimeoutMs);
    QVERIFY(writtenIn(trip).isEmpty());

    // The menu opens beside the pointer, below it or, near the screen's foot, above it; the keys
    // go to it once it covers the block there.
    const QPoint pointer = area.center();
    const QList<QPoint> beside{pointer + QPoint(40, 10), pointer + QPoint(40, -10)};
    QList<double> before;
    for (const QPoint& spot : beside)
        before.append(e2e::greyAt(spot, 8));
    e2e::clickAt(pointer, 3);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(e2e::greyAt(beside[0], 8) - before[0]) > 20 ||
                                 std::abs(e2e::greyAt(beside[1], 8) - before[1]) > 20,
                             effectTimeoutMs);
    // Split, Duplicate, Copy, Move to Start, Move to End, Detach Audio, then Save as Clip.
    for (int i = 0; i < 7; ++i)
        e2e::xdotool({"key", "Down"});
    e2e::xdotool({"key", "Return"});

    QStringList written;
    QTRY_VERIFY_WITH_TIMEOUT(!(written = writtenIn(trip)).isEmpty(), 60000);
    QCOMPARE(written.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(e2e::lengthOf(written.first()) - clipSeconds) < 0.2,
                             effectTimeoutMs);

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2ESegmentMenu)
#include "test_e2e_segment_menu.moc"
