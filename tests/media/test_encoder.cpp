// The encoder decodes only the stretch of each input it is given.
#include "media/encoder.h"
#include "media/media_file.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
}

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// How many bytes this process has read so far, through every descriptor.
qint64 bytesRead() {
    for (const QByteArray& line : fixtures::readFile("/proc/self/io").split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// What the encoder answered, once it has; none where it answers nothing.
std::optional<bool> answered(const std::shared_future<bool>& answer) {
    return answer.valid() ? std::optional<bool>(answer.get()) : std::nullopt;
}

} // namespace

class TestEncoder : public QObject {
    Q_OBJECT
private slots:
    void aStretchFromAKeyframeIsReadFromThatKeyframe();
    void tellsWhatItHandedTheContainer_data();
    void tellsWhatItHandedTheContainer();
    void thePictureIsTheGraphsSizeWhateverTheJobExpects_data();
    void thePictureIsTheGraphsSizeWhateverTheJobExpects();
};

// A 25 fps picture whose second keyframe is at 1.16 s, 14848 ticks of 1/12800 s, a time that
// 1.16 / (1 / 12800) falls just short of. A stretch from that keyframe is read from there, as one
// from a frame later is, never from the keyframe before it.
void TestEncoder::aStretchFromAKeyframeIsReadFromThatKeyframe() {
    QTemporaryDir dir;
    const QString video = dir.filePath("noise.mp4");
    // No B-frames: each frame is decoded when it shows, the keyframe too.
    fixtures::writeWithFfmpeg(
        {{video, QStringLiteral("-f lavfi -i testsrc2=s=640x360:r=25:d=2,noise=alls=80:allf=t "
                                "-c:v libx264 -bf 0 -g 250 -sc_threshold 0 -force_key_frames 1.16 "
                                "-crf 10 -pix_fmt yuv420p -video_track_timescale 12800")
                     .split(' ')}});
    const auto readEncoding = [&](double from) {
        encoder::Job job;
        job.inputs.append({video, encoder::Input::Kind::video, from, 0.2});
        job.graph =
            QStringLiteral("[in0]trim=start=%1:duration=0.2,setpts=PTS-STARTPTS[vout]").arg(from);
        job.video = encoder::VideoOutput{25, 1};
        job.target = dir.filePath("stretch.mp4");
        QFile::remove(job.target);
        const qint64 before = bytesRead();
        const Status encoded = encoder::encode(job);
        return encoded ? bytesRead() - before : qint64(-1);
    };
    // First, so that what is read once, as the encoder's libraries, counts there.
    const qint64 fromNextFrame = readEncoding(1.2);
    const qint64 fromKeyframe = readEncoding(1.16);
    QVERIFY(fromKeyframe > 0 && fromNextFrame > 0);
    QVERIFY2(fromKeyframe <= fromNextFrame,
             qPrintable(QStringLiteral("%1 bytes read, %2 from a frame later")
                            .arg(fromKeyframe)
                            .arg(fromNextFrame)));
}

void TestEncoder::tellsWhatItHandedTheContainer_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<int>("streams");
    QTest::addColumn<std::optional<bool>>("pictureEndDecodes");
    QTest::newRow("picture and sound") << true << true << 2 << std::optional<bool>(true);
    QTest::newRow("picture alone") << true << false << 1 << std::optional<bool>(true);
    QTest::newRow("sound alone") << false << true << 1 << std::optional<bool>();
}

// Every stream's packets, and whether the picture's last frame decoded from them as they went.
void TestEncoder::tellsWhatItHandedTheContainer() {
    QFETCH(bool, picture);
    QFETCH(bool, sound);
    QFETCH(int, streams);
    QFETCH(std::optional<bool>, pictureEndDecodes);
    QTemporaryDir dir;
    const QString video = dir.filePath("tone.mp4");
    fixtures::writeWithFfmpeg({{video, QStringLiteral("-f lavfi -i testsrc2=s=320x240:r=30:d=2 "
                                                      "-f lavfi -i sine=d=2 -c:v libx264 "
                                                      "-pix_fmt yuv420p -c:a aac")
                                           .split(' ')}});
    encoder::Job job;
    QStringList graph;
    if (picture) {
        job.inputs.append({video, encoder::Input::Kind::video, 0, 0});
        job.video = encoder::VideoOutput{};
        graph.append("[in0]null[vout]");
    }
    if (sound) {
        job.inputs.append({video, encoder::Input::Kind::audio, 0, 0});
        job.audio = encoder::AudioOutput{};
        graph.append(QStringLiteral("[in%1]anull[aout]").arg(job.inputs.size() - 1));
    }
    job.graph = graph.join(';');
    job.target = dir.filePath("written.mp4");
    encoder::Handed handed;
    QVERIFY(encoder::encode(job, handed).ok());
    QCOMPARE(handed.packets.streams().size(), streams);
    QCOMPARE(answered(handed.pictureEndDecodes), pictureEndDecodes);
}

void TestEncoder::thePictureIsTheGraphsSizeWhateverTheJobExpects_data() {
    QTest::addColumn<QSize>("expected");
    // x264 started before the job was made, for pictures of that size.
    QTest::addColumn<QSize>("started");
    QTest::newRow("not told") << QSize() << QSize();
    QTest::newRow("told the graph's") << QSize(320, 180) << QSize();
    QTest::newRow("told another") << QSize(640, 360) << QSize();
    QTest::newRow("started for the graph's") << QSize(320, 180) << QSize(320, 180);
    QTest::newRow("started for another") << QSize(320, 180) << QSize(640, 360);
}

// x264 starts early at the size the job tells, and anew where the graph makes another; one
// started before the job counts only where it was started for pictures of the graph's size.
void TestEncoder::thePictureIsTheGraphsSizeWhateverTheJobExpects() {
    QFETCH(QSize, expected);
    QFETCH(QSize, started);
    QTemporaryDir dir;
    const QString video = dir.filePath("bars.mp4");
    fixtures::writeWithFfmpeg(
        {{video,
          QStringLiteral("-f lavfi -i testsrc2=s=320x240:r=30:d=1 -c:v libx264 -pix_fmt yuv420p")
              .split(' ')}});
    encoder::Job job;
    job.inputs.append({video, encoder::Input::Kind::video, 0, 0});
    job.graph = QStringLiteral("[in0]scale=320:180,setsar=1[vout]");
    job.video = encoder::VideoOutput{};
    job.video->size = expected;
    job.target = dir.filePath("written.mp4");
    std::unique_ptr<encoder::Started> ahead;
    if (!started.isEmpty())
        ahead = std::make_unique<encoder::Started>(started, *job.video, "mp4");
    encoder::Handed handed;
    QVERIFY(encoder::encode(job, handed, ahead.get()).ok());
    QCOMPARE(answered(handed.pictureEndDecodes), std::optional<bool>(true));
    const Result<MediaFile> written = MediaFile::open(job.target);
    QVERIFY(written);
    const AVCodecParameters* picture = written->format()->streams[0]->codecpar;
    QCOMPARE(QSize(picture->width, picture->height), QSize(320, 180));
    QCOMPARE(written->format()->streams[0]->nb_frames, 30);
}

MORVANE_TEST_MAIN(TestEncoder)
#include "test_encoder.moc"
