#include "accessible_app.h"
#include "e2e_media.h"
#include "platform/digest.h"
#include "platform/trash.h"
#include "running_app.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// An edit written as a new video by the real application under an X server: a split at the
// playhead makes the edit, Ctrl+Shift+E writes it into the destination under the video's name
// with "(edited)", whole once it appears, and Ctrl+Z moves what was written to the Trash, since
// it is still as written. The video itself is never changed.
namespace {

using e2e::effectTimeoutMs;

// Ten seconds whose brightness rises with the time, with a tone: long enough that a loaded
// machine still stops it before its end, where there is nothing to split.
const e2e::Clip clip{.seconds = 10, .lumaPerSecond = 20, .toneHz = 440};

// Reads the file with the ffmpeg programs, every packet decoded: what they complain of, and the
// codecs of its picture and its sound.
struct Probed {
    QString errors;
    QString codecs;
};

Probed probe(const QString& path) {
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "null", "-"});
    decode.waitForFinished(60000);
    QProcess streams;
    streams.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path});
    streams.waitForFinished(60000);
    return {QString::fromUtf8(decode.readAllStandardError() + streams.readAllStandardError()),
            QString::fromUtf8(streams.readAllStandardOutput()).simplified()};
}

// Launches the application on the folder of the clip, plays the clip past its first second,
// stops, splits at the playhead and writes the edit with Ctrl+Shift+E; the path written, empty
// when nothing was.
QString splitAndExport(QProcess& app, const QString& folder) {
    if (e2e::launch(app, folder).isEmpty())
        return {};
    e2e::AccessibleApp accessible(app.processId());
    std::optional<e2e::AccessibleApp::Node> canvas;
    if (!QTest::qWaitFor(
            [&] {
                return (canvas = accessible.find({"a.mp4", "animation"})).has_value();
            },
            e2e::launchTimeoutMs))
        return {};
    const QRect area = accessible.extents(*canvas);
    const QPoint middle(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    // Played past its first second and stopped there, the video splits at the playhead. Its first
    // picture is on screen before it plays: read before, the stage's dark background would pass
    // for a second into the clip.
    if (!QTest::qWaitFor([&] { return e2e::secondShown(middle, clip.lumaPerSecond) < 0.5; },
                         effectTimeoutMs) ||
        !e2e::press(app.processId(), {"space"}))
        return {};
    if (!QTest::qWaitFor(
            [&] {
                const double second = e2e::secondShown(middle, clip.lumaPerSecond);
                return second > 1 && second < clip.seconds - 1;
            },
            effectTimeoutMs))
        return {};
    if (!e2e::press(app.processId(), {"space"}) || !e2e::press(app.processId(), {"c"}) ||
        !e2e::press(app.processId(), {"ctrl+shift+e"}))
        return {};
    QString written;
    if (!QTest::qWaitFor([&] { return !(written = e2e::editedVideoIn(folder)).isEmpty(); }, 60000))
        return {};
    return written;
}

} // namespace

class TestE2EExport : public QObject {
    Q_OBJECT
private slots:
    void splitExportAndUndoTheWrittenVideo();
    void vp9WithOpusIsWrittenWhole();
};

void TestE2EExport::splitExportAndUndoTheWrittenVideo() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("trip/a.mp4"));
    QVERIFY(e2e::makeClip(video, clip));
    const Result<QString> before = digest(video);
    QVERIFY(before.ok());
    QProcess app;
    const QString written = splitAndExport(app, dir.filePath(QStringLiteral("trip")));
    QVERIFY(!written.isEmpty());
    const QString destination = QFileInfo(written).path();
    // Whole when it appears: it is moved into place once written. Nothing is cut away.
    QVERIFY2(std::abs(e2e::lengthOf(written) - clip.seconds) < 0.1,
             qPrintable(QString::number(e2e::lengthOf(written))));
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Hidden),
             QStringList{"a (edited).mp4"});
    const Result<QString> madeDigest = digest(written);
    QVERIFY(madeDigest.ok());

    // Undo takes the written video, not the split, and only to the Trash.
    QVERIFY(e2e::press(app.processId(), {"ctrl+z"}));
    const QString trashed = Trash::homeTrash() + QStringLiteral("/files/a (edited).mp4");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trashed), effectTimeoutMs);
    QVERIFY(!QFile::exists(written));
    QCOMPARE(digest(trashed).value(), *madeDigest);
    QVERIFY(QFile::exists(Trash::homeTrash() + QStringLiteral("/info/a (edited).mp4.trashinfo")));

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
    QCOMPARE(digest(video).value(), *before);
}

// A VP9 picture with Opus sound in MPEG-4 is copied into an edit that every reader opens, with
// both streams whole: a key frame on every frame lets the split's second piece be copied.
void TestE2EExport::vp9WithOpusIsWrittenWhole() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    e2e::Clip vp9 = clip;
    vp9.videoEncoder = QStringLiteral("libvpx-vp9");
    vp9.soundEncoder = QStringLiteral("libopus");
    vp9.keyframeInterval = 1;
    QVERIFY(e2e::makeClip(dir.filePath(QStringLiteral("trip/a.mp4")), vp9));
    QProcess app;
    const QString written = splitAndExport(app, dir.filePath(QStringLiteral("trip")));
    QVERIFY(!written.isEmpty());
    const Probed probed = probe(written);
    QVERIFY2(probed.errors.isEmpty(), qPrintable(probed.errors));
    QCOMPARE(probed.codecs, QStringLiteral("vp9 opus"));
    QVERIFY2(std::abs(e2e::lengthOf(written) - clip.seconds) < 0.1,
             qPrintable(QString::number(e2e::lengthOf(written))));
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EExport)
#include "test_e2e_export.moc"
