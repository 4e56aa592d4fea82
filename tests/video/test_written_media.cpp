// Written files checked before they take their names, on real files made by the ffmpeg program:
// whole ones pass, and each way of being broken is told with the name of the file being made.
#include "media/media_file.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/clip_exporter_failure.h"
#include "video/written_media.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(writtenmedia::Expected)

namespace {

using writtenmedia::Expected;

// What the person is told of a file that came out broken.
QString told(const QString& detail) {
    return ClipExporter::Failure{ClipExporter::Failure::Kind::failed, detail}.message();
}

// A moving picture, 30 frames a second, of the picture's length with a tone of the sound's that
// starts that late, by ffmpeg.
QString made(const QString& folder, const QString& name, double picture, double sound,
             double soundLate = 0) {
    const QString path = folder + '/' + name;
    QStringList arguments{"-f", "lavfi", "-i", QString("testsrc2=s=64x48:r=30:d=%1").arg(picture)};
    if (sound > 0)
        arguments += {"-itsoffset", QString::number(soundLate),      "-f",   "lavfi",
                      "-i",         QString("sine=d=%1").arg(sound), "-c:a", "aac"};
    fixtures::writeWithFfmpeg(
        {{path, arguments + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p"}}});
    return path;
}

// The file with the parameter sets of its H.264 picture overwritten, the box around them intact:
// the container reads, the picture decodes to nothing.
QString withBrokenParameters(const QString& folder, const QString& from) {
    QByteArray bytes = fixtures::readFile(from);
    const qsizetype box = bytes.indexOf("avcC");
    if (box < 0)
        return {};
    // After the box's type: version, profile, compatibility, level, length size, the count of
    // sequence parameter sets and the first one's length, then its bytes.
    const qsizetype sps = box + 4 + 8;
    const int length = (uchar(bytes[sps - 2]) << 8) | uchar(bytes[sps - 1]);
    for (int i = 1; i < length; ++i)
        bytes[sps + i] = char(0xff);
    const QString path = folder + "/broken.mp4";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

class TestWrittenMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void checksWhatTheFileHolds_data();
    void checksWhatTheFileHolds();
    void cutHoldsWhatTheSourceHoldsOfTheRange_data();
    void cutHoldsWhatTheSourceHoldsOfTheRange();

private:
    QTemporaryDir m_dir;
    QString m_whole;
    QString m_shortPicture;
    QString m_lateSound;
};

void TestWrittenMedia::initTestCase() {
    m_whole = made(m_dir.path(), "whole.mp4", 2, 2);
    m_shortPicture = made(m_dir.path(), "short-picture.mp4", 1, 2);
    m_lateSound = made(m_dir.path(), "late-sound.mp4", 2, 1.5, 0.5);
}

void TestWrittenMedia::checksWhatTheFileHolds_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Expected>("expected");
    // Empty when the file passes.
    QTest::addColumn<QString>("message");
    const QString name = "\u201cTrip (edited).mp4\u201d";
    QTest::newRow("whole") << m_whole << Expected{2.0, 2.0} << QString();
    QTest::newRow("picture alone asked") << m_whole << Expected{2.0, std::nullopt} << QString();
    QTest::newRow("a frame short of what was asked")
        << m_whole << Expected{2.0 + 1 / 30.0, 2.0} << QString();
    QTest::newRow("picture two frames short")
        << m_whole << Expected{2.0 + 2 / 30.0, 2.0}
        << told(name + " came out with 2.00 s of picture instead of 2.07 s.");
    QTest::newRow("sound that starts late") << m_lateSound << Expected{2.0, 2.0} << QString();
    QTest::newRow("sound longer than asked")
        << m_whole << Expected{2.0, 1.5}
        << told(name + " came out with 2.00 s of sound instead of 1.50 s.");
    QTest::newRow("picture ends before the sound")
        << m_shortPicture << Expected{2.0, 2.0}
        << told(name + " came out with 1.00 s of picture instead of 2.00 s.");
    QTest::newRow("no sound") << fixtures::sharedMedia("counting-silent.mp4") << Expected{2.0, 2.0}
                              << told(name + " was written without its sound.");
    QTest::newRow("no picture") << fixtures::sharedMedia("song.m4a") << Expected{1.0, 1.0}
                                << told(name + " was written without its picture.");
    QTest::newRow("picture that doesn't decode")
        << withBrokenParameters(m_dir.path(), fixtures::sharedMedia("counting-silent.mp4"))
        << Expected{2.0, std::nullopt}
        << told(name + " was written with a picture that can\u2019t be played.");
    QTest::newRow("no media") << fixtures::sharedMedia("text.mp4") << Expected{2.0, 2.0}
                              << told(name + " was written but can\u2019t be read back.");
}

// The length is read from the file's streams, not its header: one lasts what its frames last.
void TestWrittenMedia::checksWhatTheFileHolds() {
    QFETCH(QString, file);
    QFETCH(Expected, expected);
    QFETCH(QString, message);
    QVERIFY(!file.isEmpty());
    const Status checked = writtenmedia::verify(file, expected, "Trip (edited).mp4");
    QCOMPARE(checked ? QString() : checked.error().message(), message);
}

void TestWrittenMedia::cutHoldsWhatTheSourceHoldsOfTheRange_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<Expected>("expected");
    QTest::newRow("within both") << m_whole << 0.5 << 1.5 << Expected{1.0, 1.0};
    QTest::newRow("past the picture's end") << m_shortPicture << 0.5 << 1.5 << Expected{0.5, 1.0};
    QTest::newRow("after the picture's end")
        << m_shortPicture << 1.2 << 1.8 << Expected{std::nullopt, 0.6};
    QTest::newRow("silent") << fixtures::sharedMedia("counting-silent.mp4") << 0.0 << 1.0
                            << Expected{1.0, std::nullopt};
}

void TestWrittenMedia::cutHoldsWhatTheSourceHoldsOfTheRange() {
    QFETCH(QString, file);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(Expected, expected);
    const Result<MediaFile> source = MediaFile::open(file, MediaFile::Probe::header);
    QVERIFY(source.ok());
    const Expected cut = writtenmedia::cutOf(*source, {start, end});
    QCOMPARE(cut.picture.has_value(), expected.picture.has_value());
    QCOMPARE(cut.sound.has_value(), expected.sound.has_value());
    if (expected.picture)
        QVERIFY(std::abs(*cut.picture - *expected.picture) < 0.01);
    if (expected.sound)
        QVERIFY(std::abs(*cut.sound - *expected.sound) < 0.03);
}

MORVANE_TEST_MAIN(TestWrittenMedia)
#include "test_written_media.moc"
