#include "accessible_app.h"
#include "e2e_media.h"
#include "platform/trash.h"
#include "running_app.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

// Reordering the edit with the pointer in the real application under an X server: two splits at
// places picked on the ruler make three blocks, the last is dragged to the start, Ctrl+Z puts it
// back and Ctrl+Shift+Z again, and the video written with Ctrl+Shift+E starts with that piece.
namespace {

using e2e::effectTimeoutMs;

// Six seconds whose brightness rises with the time, with a tone.
const e2e::Clip clip{.seconds = 6, .lumaPerSecond = 30, .toneHz = 440};
constexpr double lumaAtStart = 16;

// The luma of the first frame's middle; -1 when it can't be read.
int firstLuma(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-frames:v", "1", "-vf",
                            "crop=16:16,scale=1:1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    if (!ffmpeg.waitForFinished(effectTimeoutMs) || ffmpeg.exitCode() != 0)
        return -1;
    const QByteArray pixel = ffmpeg.readAllStandardOutput();
    return pixel.size() == 1 ? quint8(pixel[0]) : -1;
}

// "2.3 s" as seconds.
double secondsIn(const QString& name) {
    return name.section(' ', 0, 0).toDouble();
}

} // namespace

class TestE2ESegmentTrack : public QObject {
    Q_OBJECT
private slots:
    void aBlockDraggedToTheStartLeadsTheWrittenVideo();
    void theDeleteKeyDeletesTheSelectedBlockNotTheFile();
};

void TestE2ESegmentTrack::aBlockDraggedToTheStartLeadsTheWrittenVideo() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    QVERIFY(e2e::makeClip(dir.filePath(QStringLiteral("trip/a.mp4")), clip));
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"a.mp4", "animation"}).has_value(),
                             e2e::launchTimeoutMs);

    QVERIFY(e2e::press(app.processId(), {"Return"}));
    std::optional<e2e::AccessibleApp::Node> timeline;
    QTRY_VERIFY_WITH_TIMEOUT((timeline = accessible.find({"Timeline", "list"})).has_value(),
                             effectTimeoutMs);
    // The timeline's list items are its blocks; its sound switches follow them.
    const auto blocks = [&] { return accessible.childNames(*timeline, "list item"); };
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), QStringList{"6.0 s"}, effectTimeoutMs);

    // The ruler puts the playhead where it is pressed; C splits there. The track keeps 8 free
    // at either end and the mute column's 38 at the right.
    const QRect editor = accessible.extents(*timeline);
    const double track = editor.width() - 54;
    const int ruler = editor.top() + 9;
    const auto splitAt = [&](double seconds, int gaps, int count) {
        const double pointsPerSecond = (track - 2 * gaps) / clip.seconds;
        e2e::clickAt(
            {editor.left() + 8 + int(std::lround(seconds * pointsPerSecond)) + 2 * gaps, ruler});
        QVERIFY(e2e::press(app.processId(), {"c"}));
        QTRY_COMPARE_WITH_TIMEOUT(blocks().size(), count, effectTimeoutMs);
    };
    splitAt(2, 0, 2);
    splitAt(4.5, 1, 3);
    const QStringList split = blocks();
    QCOMPARE(QSet<QString>(split.begin(), split.end()).size(), 3);

    // Pressed in its middle and let go left of the first block's middle, the last block leads.
    const auto dragLastToStart = [&] {
        const QRect last = accessible.extents(*accessible.find({split[2], "list item"}));
        const QRect first = accessible.extents(*accessible.find({split[0], "list item"}));
        e2e::drag({last.center(), last.center() - QPoint(12, 0),
                   QPoint((first.center().x() + last.center().x()) / 2, last.center().y() + 3),
                   QPoint(first.left() + 4, last.center().y())});
    };
    const QStringList reordered{split[2], split[0], split[1]};
    dragLastToStart();
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), reordered, effectTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"ctrl+z"}));
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), split, effectTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"ctrl+shift+z"}));
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), reordered, effectTimeoutMs);

    QVERIFY(e2e::press(app.processId(), {"ctrl+shift+e"}));
    QString written;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(written = e2e::editedVideoIn(dir.filePath(QStringLiteral("trip")))).isEmpty(), 60000);
    QVERIFY2(std::abs(e2e::lengthOf(written) - clip.seconds) < 0.15,
             qPrintable(QString::number(e2e::lengthOf(written))));
    // It opens on the piece that began where the first two end.
    const double movedStart = secondsIn(split[0]) + secondsIn(split[1]);
    const int luma = firstLuma(written);
    QVERIFY2(std::abs(luma - (lumaAtStart + clip.lumaPerSecond * movedStart)) < 8,
             qPrintable(QStringLiteral("%1 for %2 s").arg(luma).arg(movedStart)));

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

// In the editor the Delete key removes the selected block, as Backspace does; the video stays in
// its folder, open, and nothing goes to the Trash.
void TestE2ESegmentTrack::theDeleteKeyDeletesTheSelectedBlockNotTheFile() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("trip/a.mp4"));
    QVERIFY(e2e::makeClip(video, clip));
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"a.mp4", "animation"}).has_value(),
                             e2e::launchTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"Return"}));
    std::optional<e2e::AccessibleApp::Node> timeline;
    QTRY_VERIFY_WITH_TIMEOUT((timeline = accessible.find({"Timeline", "list"})).has_value(),
                             effectTimeoutMs);
    const auto blocks = [&] { return accessible.childNames(*timeline, "list item"); };
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), QStringList{"6.0 s"}, effectTimeoutMs);

    // Split at the middle of the ruler, then select the second half with a click.
    const QRect editor = accessible.extents(*timeline);
    e2e::clickAt(
        {editor.left() + 8 + int(std::lround((editor.width() - 54) / 2.0)), editor.top() + 9});
    QVERIFY(e2e::press(app.processId(), {"c"}));
    QTRY_COMPARE_WITH_TIMEOUT(blocks().size(), 2, effectTimeoutMs);
    const QStringList halves = blocks();
    e2e::clickAt(accessible.extents(*accessible.find({halves[1], "list item"})).center());

    QVERIFY(e2e::press(app.processId(), {"Delete"}));
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), QStringList{halves[0]}, effectTimeoutMs);
    QVERIFY(QFileInfo::exists(video));
    QVERIFY(QDir(Trash::homeTrash() + QStringLiteral("/files")).isEmpty());
    QVERIFY(accessible.find({"a.mp4", "animation"}).has_value());

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2ESegmentTrack)
#include "test_e2e_segment_track.moc"
