// The encoder decodes only the stretch of each input it is given.
#include "media/encoder.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How many bytes this process has read so far, through every descriptor.
qint64 bytesRead() {
    for (const QByteArray& line : fixtures::readFile("/proc/self/io").split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

class TestEncoder : public QObject {
    Q_OBJECT
private slots:
    void aStretchFromAKeyframeIsReadFromThatKeyframe();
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

MORVANE_TEST_MAIN(TestEncoder)
#include "test_encoder.moc"
