// Silence in a sound stream's own coding, for the common codecs of cameras, phones and recorders,
// each in a file made by the ffmpeg program at 48 kHz: it is made (decoding, with the stream's own
// parameters, to silence), lasts a packet of the stream's own, and, put between packets of the
// stream and decoded one after another with them, is silent and leaves what follows it as it
// sounds after its own packets; where what follows leans on the packets before it (MP3's bit
// reservoir, Opus's loudness), the join is told apart.
#include "media/media_file.h"
#include "media/silent_packets.h"
#include "media/sound_join.h"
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
    void initTestCase();
    void silenceLastsAPacketOfTheStreamsOwn_data();
    void silenceLastsAPacketOfTheStreamsOwn();
    void joinsAreHeardAsTheirParts_data();
    void joinsAreHeardAsTheirParts();

private:
    QTemporaryDir m_dir;
};

void TestSilentPackets::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestSilentPackets::silenceLastsAPacketOfTheStreamsOwn_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sound");
    // The samples of a packet, as the codec makes them (PCM takes any number); 0 where no
    // silence can be made.
    QTest::addColumn<int>("samples");
    // Whether a join with silence in it decodes as its parts do.
    QTest::addColumn<bool>("heard");
    QTest::newRow("AAC") << "aac.mp4" << QStringList{"-c:a", "aac"} << 1024 << true;
    QTest::newRow("AAC in stereo")
        << "aac-stereo.mov" << QStringList{"-c:a", "aac", "-ac", "2"} << 1024 << true;
    QTest::newRow("MP3") << "mp3.mp4" << QStringList{"-c:a", "libmp3lame"} << 1152 << false;
    QTest::newRow("MP3 at 64 kb/s in mono")
        << "mp3-64.mp4" << QStringList{"-c:a", "libmp3lame", "-b:a", "64k", "-ac", "1"} << 1152
        << false;
    // Opus predicts each frame's loudness from the frame before: after silence, what follows
    // fades in over a tenth of a second.
    QTest::newRow("Opus") << "opus.mkv" << QStringList{"-c:a", "libopus"} << 960 << false;
    QTest::newRow("AC-3") << "ac3.mp4" << QStringList{"-c:a", "ac3"} << 1536 << true;
    QTest::newRow("PCM") << "pcm.mov" << QStringList{"-c:a", "pcm_s16le"} << 1024 << true;
    // FFmpeg's own Vorbis encoder is experimental, so none here makes the codec.
    QTest::newRow("Vorbis") << "vorbis.mkv" << QStringList{"-c:a", "libvorbis"} << 0 << false;
}

// A second of a tone, loud enough that a frame decoded near mute stands out.
Result<MediaFile> made(const QString& path, const QStringList& sound) {
    fixtures::writeWithFfmpeg(
        {{path,
          QStringList{"-f", "lavfi", "-i", "sine=f=1000:d=2:sample_rate=48000,volume=4"} + sound}});
    return MediaFile::open(path, MediaFile::Probe::streams);
}

void TestSilentPackets::silenceLastsAPacketOfTheStreamsOwn() {
    QFETCH(QString, file);
    QFETCH(QStringList, sound);
    QFETCH(int, samples);
    const Result<MediaFile> opened = made(m_dir.filePath(file), sound);
    QVERIFY(opened.ok());
    const AVStream& stream = *opened->format()->streams[0];
    const std::optional<SilentPackets> silence = SilentPackets::of(stream);
    QCOMPARE(silence.has_value(), samples > 0);
    if (!silence)
        return;
    // Three packets, in ticks of the stream's time base, which every row's divides evenly.
    const AVRational base = stream.time_base;
    const int64_t three = int64_t(3) * samples * base.den / (int64_t(base.num) * 48000);
    QCOMPARE(silence->ticks(3), three);
    QCOMPARE(silence->covering(silence->ticks(2)), int64_t(2));
    QCOMPARE(silence->covering(silence->ticks(2) + 1), int64_t(3));
    QCOMPARE(silence->nearest(silence->ticks(2) + silence->ticks(1) / 3), int64_t(2));
    QCOMPARE(silence->nearest(silence->ticks(2) - silence->ticks(1) / 3), int64_t(2));
}

void TestSilentPackets::joinsAreHeardAsTheirParts_data() {
    silenceLastsAPacketOfTheStreamsOwn_data();
}

void TestSilentPackets::joinsAreHeardAsTheirParts() {
    QFETCH(QString, file);
    QFETCH(QStringList, sound);
    QFETCH(int, samples);
    QFETCH(bool, heard);
    // Without silence, joins that need some are encoded.
    if (samples == 0)
        return;
    const Result<MediaFile> opened = made(m_dir.filePath("joined " + file), sound);
    QVERIFY(opened.ok());
    AVFormatContext* format = opened->format();
    const AVStream& stream = *format->streams[0];
    const std::optional<SilentPackets> silence = SilentPackets::of(stream);
    QVERIFY(silence.has_value());
    const auto at = [&](double seconds) {
        soundjoin::Around found = soundjoin::around(
            format, 0, std::llround(seconds * stream.time_base.den / stream.time_base.num));
        [&] {
            QCOMPARE(int(found.before.size()), soundjoin::packetsBefore);
            QCOMPARE(int(found.from.size()), soundjoin::packetsAfter);
        }();
        return found;
    };
    using soundjoin::pointers;
    const soundjoin::Around early = at(0.3), late = at(1.2);
    // A hole filled inside the stream, and two places of it joined with silence between them.
    const soundjoin::Join hole{pointers(late.before), &*silence, 3, pointers(late.from),
                               pointers(late.before)};
    const soundjoin::Join pieces{pointers(early.before), &*silence, 2, pointers(late.from),
                                 pointers(late.before)};
    QCOMPARE(soundjoin::heardAsItsParts(stream, hole), heard);
    QCOMPARE(soundjoin::heardAsItsParts(stream, pieces), heard);
    // The stream from its second packet on straight after a place of it, as a piece from the
    // file's start joins one whose sound reaches its end, the packet its codec primes with left
    // out: MP3's next frame borrows from that one and decodes near mute.
    const soundjoin::Around head = soundjoin::around(format, 0, -(int64_t(1) << 40));
    QVERIFY(!head.from.empty());
    const soundjoin::Around second = soundjoin::around(format, 0, head.from.front()->pts + 1);
    QCOMPARE(second.before.size(), size_t(1));
    const soundjoin::Join fromTheStart{pointers(late.before), nullptr, 0, pointers(second.from),
                                       pointers(second.before)};
    QCOMPARE(soundjoin::heardAsItsParts(stream, fromTheStart), !file.startsWith("mp3"));
    // Packets are heard as themselves after their own.
    const soundjoin::Join own{pointers(late.before), nullptr, 0, pointers(late.from),
                              pointers(late.before)};
    QVERIFY(soundjoin::heardAsItsParts(stream, own));
}

MORVANE_TEST_MAIN(TestSilentPackets)
#include "test_silent_packets.moc"
