#include "accessible_app.h"
#include "e2e_media.h"
#include "platform/settings.h"
#include "running_app.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

// Music added to the audio lane of the real application under an X server: the lane's menu adds
// the project's music at the playhead, Ctrl+Shift+E writes the edit, and the written video is
// louder where the music plays than where it does not.
namespace {

using e2e::effectTimeoutMs;

// The editor's audio lane starts this far below its top.
constexpr int laneTop = 82;

// Six seconds of picture over a faint hum, and two seconds of a loud tone.
bool makeMedia(const QString& video, const QString& music) {
    return e2e::makeClip(video, {.seconds = 6, .toneHz = 220, .toneVolume = 0.01}) &&
           QDir().mkpath(QFileInfo(music).path()) &&
           e2e::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=880:duration=2,volume=0.7", "-c:a",
                        "aac", music});
}

// The mean loudness in dB of the file's sound from a time, for a length.
double meanVolume(const QString& path, double from, double length) {
    const QString report = e2e::run(
        "sh", {"-c", QStringLiteral("ffmpeg -hide_banner -nostats -ss %1 -t %2 -i '%3' -vn -af "
                                    "volumedetect -f null - 2>&1")
                         .arg(from)
                         .arg(length)
                         .arg(path)});
    const QRegularExpressionMatch mean =
        QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+) dB")).match(report);
    return mean.hasMatch() ? mean.captured(1).toDouble() : -200;
}

// The project of the video holding the music, as the settings keep it.
void storeProject(const QString& video, const QString& music) {
    Settings settings(Settings::defaultFilePath());
    const auto url = [](const QString& path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    };
    settings.setJson(QStringLiteral("projects"),
                     QJsonArray{QJsonObject{{QStringLiteral("video"), url(video)},
                                            {QStringLiteral("media"), QJsonArray{url(music)}}}});
    settings.sync();
}

} // namespace

class TestE2EAudioLane : public QObject {
    Q_OBJECT
private slots:
    void musicAddedFromTheLaneMenuIsInTheWrittenVideo();
};

void TestE2EAudioLane::musicAddedFromTheLaneMenuIsInTheWrittenVideo() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const QString trip = QDir::homePath() + QStringLiteral("/trip");
    const QString video = trip + QStringLiteral("/a.mp4");
    const QString music = QDir::homePath() + QStringLiteral("/music/song.m4a");
    QVERIFY(makeMedia(video, music));
    storeProject(video, music);
    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    e2e::AccessibleApp tree(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(tree.find({"a.mp4", "animation"}).has_value(), e2e::launchTimeoutMs);
    QVERIFY(e2e::press(app.processId(), {"Return"}));
    std::optional<e2e::AccessibleApp::Node> timeline;
    QTRY_VERIFY_WITH_TIMEOUT((timeline = tree.find({"Timeline", "list"})), effectTimeoutMs);
    std::optional<e2e::AccessibleApp::Node> laneSwitch;
    QTRY_VERIFY_WITH_TIMEOUT((laneSwitch = tree.find({"Mute Audio Track", {}})), effectTimeoutMs);
    QVERIFY(!tree.isEnabled(*laneSwitch));

    // The lane's menu: Detach Audio, then Add Music at Playhead with the project's one song.
    const QRect area = tree.extents(*timeline);
    const QPoint onLane(area.left() + area.width() / 2, area.top() + laneTop + 14);
    e2e::clickAt(onLane, 3);
    QTRY_VERIFY_WITH_TIMEOUT(e2e::menuShown(app.processId()), effectTimeoutMs);
    e2e::xdotool({"key", "--delay", "100", "Down", "Down", "Right", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(tree.isEnabled(*laneSwitch), effectTimeoutMs);

    QVERIFY(e2e::press(app.processId(), {"ctrl+shift+e"}));
    QString written;
    QTRY_VERIFY_WITH_TIMEOUT(!(written = e2e::editedVideoIn(trip)).isEmpty(), 60000);
    // The song plays from the start, where the playhead stood, for its two seconds.
    const double withMusic = meanVolume(written, 0.2, 1.5);
    const double without = meanVolume(written, 3, 2.5);
    QVERIFY2(withMusic > without + 15,
             qPrintable(QStringLiteral("%1 dB against %2 dB").arg(withMusic).arg(without)));
    QVERIFY2(without > -90, qPrintable(QString::number(without)));

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EAudioLane)
#include "test_e2e_audio_lane.moc"
