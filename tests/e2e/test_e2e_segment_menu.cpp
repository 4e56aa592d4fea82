#include "accessible_app.h"
#include "running_app.h"
#include "support/fixtures.h"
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

bool makeClip(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc2=s=320x180:r=30:d=%1").arg(clipSeconds), "-c:v",
                            "libx264", "-pix_fmt", "yuv420p", "-g", "30", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

double lengthOf(const QString& path) {
    return e2e::run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                "default=noprint_wrappers=1:nokey=1", path})
        .toDouble();
}

// The mean grey of a small square of the screen, 0 to 255.
double greyAt(QPoint centre) {
    const QString crop = QStringLiteral("8x8+%1+%2").arg(centre.x() - 4).arg(centre.y() - 4);
    const QString mean = e2e::run("sh", {"-c", QStringLiteral("import -window root -crop %1 "
                                                              "png:- | convert - -format "
                                                              "'%[fx:mean]' info:")
                                                   .arg(crop)});
    return mean.toDouble() * 255;
}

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
    fixtures::writeFile(clip, "");
    QVERIFY(makeClip(clip));
    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"a.mp4", {}}).has_value(), e2e::launchTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::focusShownWindow(app.processId()).isEmpty(), effectTimeoutMs);
    e2e::xdotool({"key", "Return"});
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
        before.append(greyAt(spot));
    e2e::xdotool(
        {"mousemove", QString::number(pointer.x()), QString::number(pointer.y()), "click", "3"});
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(greyAt(beside[0]) - before[0]) > 20 ||
                                 std::abs(greyAt(beside[1]) - before[1]) > 20,
                             effectTimeoutMs);
    // Split, Duplicate, Copy, Move to Start, Move to End, Detach Audio, then Save as Clip.
    for (int i = 0; i < 7; ++i)
        e2e::xdotool({"key", "Down"});
    e2e::xdotool({"key", "Return"});

    QStringList written;
    QTRY_VERIFY_WITH_TIMEOUT(!(written = writtenIn(trip)).isEmpty(), 60000);
    QCOMPARE(written.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(lengthOf(written.first()) - clipSeconds) < 0.2,
                             effectTimeoutMs);

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2ESegmentMenu)
#include "test_e2e_segment_menu.moc"
