#include "accessible_app.h"
#include "platform/digest.h"
#include "platform/trash.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

// An edit written as a new video by the real application under an X server: a split at the
// playhead makes the edit, Ctrl+Shift+E writes it into the destination under the video's name
// with "(edited)", whole once it appears, and Ctrl+Z moves what was written to the Trash, since
// it is still as written. The video itself is never changed.
namespace {

using e2e::effectTimeoutMs;

// Four seconds whose brightness rises with the time (luma 16 + 40 × the second), with a tone.
constexpr double lumaPerSecond = 40;

bool makeClip(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "color=black:s=320x180:r=30:d=4,geq=lum='16+40*T':cb=128:cr=128",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440:duration=4",
                            "-c:v",
                            "libx264",
                            "-pix_fmt",
                            "yuv420p",
                            "-g",
                            "30",
                            "-c:a",
                            "aac",
                            "-shortest",
                            path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// The mean grey of a small square of the screen, 0 to 255.
double greyAt(QPoint centre) {
    const QString crop = QStringLiteral("16x16+%1+%2").arg(centre.x() - 8).arg(centre.y() - 8);
    const QString mean = e2e::run("sh", {"-c", QStringLiteral("import -window root -crop %1 "
                                                              "png:- | convert - -format "
                                                              "'%[fx:mean]' info:")
                                                   .arg(crop)});
    return mean.toDouble() * 255;
}

double secondShown(QPoint centre) {
    return greyAt(centre) * 219 / 255 / lumaPerSecond;
}

// The length of a media file in seconds; 0 when it can't be read.
double lengthOf(const QString& path) {
    return e2e::run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                "default=noprint_wrappers=1:nokey=1", path})
        .toDouble();
}

// The edited video written into a folder of the folder, the destination the application chose;
// empty while there is none.
QString writtenIn(const QString& folder) {
    for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = folder + '/' + sub + QStringLiteral("/a (edited).mp4");
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace

class TestE2EExport : public QObject {
    Q_OBJECT
private slots:
    void splitExportAndUndoTheWrittenVideo();
};

void TestE2EExport::splitExportAndUndoTheWrittenVideo() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("trip/a.mp4"));
    fixtures::writeFile(clip, "");
    QVERIFY(makeClip(clip));
    const Result<QString> before = digest(clip);
    QVERIFY(before.ok());
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    std::optional<e2e::AccessibleApp::Node> canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = accessible.find({"a.mp4", {}})).has_value(),
                             e2e::launchTimeoutMs);
    const QRect area = accessible.extents(*canvas);
    const QPoint middle(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    const auto press = [&](const QStringList& keys) {
        QTRY_VERIFY_WITH_TIMEOUT(!e2e::focusShownWindow(app.processId()).isEmpty(),
                                 effectTimeoutMs);
        e2e::xdotool(QStringList{"key"} + keys);
    };

    // Played past its first second and stopped there, the video splits at the playhead.
    press({"space"});
    QVERIFY(QTest::qWaitFor([&] { return secondShown(middle) > 1; }, effectTimeoutMs));
    press({"space"});
    press({"c"});

    press({"ctrl+shift+e"});
    QString written;
    QTRY_VERIFY_WITH_TIMEOUT(!(written = writtenIn(dir.filePath(QStringLiteral("trip")))).isEmpty(),
                             60000);
    const QString destination = QFileInfo(written).path();
    // Whole when it appears: it is moved into place once written. Nothing is cut away.
    QVERIFY2(std::abs(lengthOf(written) - 4) < 0.1, qPrintable(QString::number(lengthOf(written))));
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Hidden),
             QStringList{"a (edited).mp4"});
    const Result<QString> madeDigest = digest(written);
    QVERIFY(madeDigest.ok());

    // Undo takes the written video, not the split, and only to the Trash.
    press({"ctrl+z"});
    const QString trashed = Trash::homeTrash() + QStringLiteral("/files/a (edited).mp4");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trashed), effectTimeoutMs);
    QVERIFY(!QFile::exists(written));
    QCOMPARE(digest(trashed).value(), *madeDigest);
    QVERIFY(QFile::exists(Trash::homeTrash() + QStringLiteral("/info/a (edited).mp4.trashinfo")));

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
    QCOMPARE(digest(clip).value(), *before);
}

MORVANE_TEST_MAIN(TestE2EExport)
#include "test_e2e_export.moc"
