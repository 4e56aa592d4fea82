// Silence in a sound stream's own coding, for the common codecs of cameras, phones and recorders,
// each in a file made by the ffmpeg program at 48 kHz: it is made (decoding, with the stream's own
// parameters, to silence), and lasts a packet of the stream's own.
#include "media/media_file.h"
#include "media/silent_packets.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavformat/avformat.h>
}

class TestSilentPackets : public QObject {
    Q_OBJECT
private slots:
    void silenceLastsAPacketOfTheStreamsOwn_data();
    void silenceLastsAPacketOfTheStreamsOwn();

private:
    QTemporaryDir m_dir;
};

void TestSilentPackets::silenceLastsAPacketOfTheStreamsOwn_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sound");
    // The samples of a packet, as the codec makes them; PCM takes any number.
    QTest::addColumn<int>("samples");
    QTest::newRow("AAC") << "aac.mp4" << QStringList{"-c:a", "aac"} << 1024;
    QTest::newRow("AAC in stereo")
        << "aac-stereo.mov" << QStringList{"-c:a", "aac", "-ac", "2"} << 1024;
    QTest::newRow("MP3") << "mp3.mp4" << QStringList{"-c:a", "libmp3lame"} << 1152;
    QTest::newRow("Opus") << "opus.mkv" << QStringList{"-c:a", "libopus"} << 960;
    QTest::newRow("AC-3") << "ac3.mp4" << QStringList{"-c:a", "ac3"} << 1536;
    QTest::newRow("PCM") << "pcm.mov" << QStringList{"-c:a", "pcm_s16le"} << 1024;
}

void TestSilentPackets::silenceLastsAPacketOfTheStreamsOwn() {
    QFETCH(QString, file);
    QFETCH(QStringList, sound);
    QFETCH(int, samples);
    const QString path = m_dir.filePath(file);
    fixtures::writeWithFfmpeg(
        {{path, QStringList{"-f", "lavfi", "-i", "sine=d=1:sample_rate=48000"} + sound}});
    const Result<MediaFile> opened = MediaFile::open(path, MediaFile::Probe::header);
    QVERIFY(opened.ok());
    const AVStream& stream = *opened->format()->streams[0];
    const std::optional<SilentPackets> silence = SilentPackets::of(stream);
    QVERIFY(silence.has_value());
    // Three packets, in ticks of the stream's time base, which every row's divides evenly.
    const AVRational base = stream.time_base;
    const int64_t three = int64_t(3) * samples * base.den / (int64_t(base.num) * 48000);
    QCOMPARE(silence->ticks(3), three);
    QCOMPARE(silence->covering(silence->ticks(2)), int64_t(2));
    QCOMPARE(silence->covering(silence->ticks(2) + 1), int64_t(3));
}

MORVANE_TEST_MAIN(TestSilentPackets)
#include "test_silent_packets.moc"
