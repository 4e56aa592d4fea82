// Written files checked before they take their names, on real files made by the ffmpeg program:
// whole ones pass, and each way of being broken is told with the name of the file being made.
#include "damaged_media.h"
#include "media/media_file.h"
#include "media/packet_digest.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/clip_exporter_failure.h"
#include "video/stream_copy.h"
#include "video/written_media.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <future>

Q_DECLARE_METATYPE(writtenmedia::Expected)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(QList<TimeRange>)

namespace {

using fixtures::FfmpegOutput;
using heldmedia::Reach;
using writtenmedia::Expected;

// A frame of the generated pictures, which each stream may be off by.
constexpr double frame = 1 / 30.0;

Expected lasting(std::optional<double> picture, std::optional<double> sound) {
    const auto reach = [](std::optional<double> seconds) -> std::optional<Reach> {
        if (!seconds)
            return std::nullopt;
        return Reach{*seconds, frame + 0.002};
    };
    return {reach(picture), reach(sound), std::nullopt};
}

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

// The file's second half copied by ffmpeg from the keyframe before it, the frames before the
// half hidden by an edit list.
QString withHiddenLeadIn(const QString& folder, const QString& from) {
    const QString path = folder + "/hidden-lead-in.mp4";
    fixtures::writeWithFfmpeg({{path, {"-ss", "1.5", "-i", from, "-c", "copy"}}});
    return path;
}

// Writes the bytes to the file; empty when there are none or they can't be written.
QString written(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A picture with a keyframe every third of a second whose edit list was moved on to start at 1.5 s:
// the reader leaves the frames before the keyframe at 1.33 s out of its index, and hides the
// ones from there to 1.5 s, so that the index no longer lists every packet.
QString withLateEdit(const QString& folder) {
    const QString from = folder + "/dense.mp4";
    fixtures::writeWithFfmpeg({{from,
                                {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=3", "-c:v",
                                 "libx264", "-g", "10", "-pix_fmt", "yuv420p"}}});
    return written(folder + "/late-edit.mp4", damaged::editMovedOn(fixtures::readFile(from), 1.5));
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
    void holdsWhatTheSourceHoldsOfTheStretches_data();
    void holdsWhatTheSourceHoldsOfTheStretches();
    void aQuickClipMayEndLaterNeverSooner_data();
    void aQuickClipMayEndLaterNeverSooner();
    void readsBackAsWritten_data();
    void readsBackAsWritten();
    void theWritersDecodeOfItsPictureCountsWithItsPackets_data();
    void theWritersDecodeOfItsPictureCountsWithItsPackets();
    void soundOutOfStepIsRefused_data();
    void soundOutOfStepIsRefused();

private:
    QTemporaryDir m_dir;
    QString m_whole;
    QString m_shortPicture;
    QString m_lateSound;
    QString m_freeze;
};

void TestWrittenMedia::initTestCase() {
    m_whole = made(m_dir.path(), "whole.mp4", 2, 2);
    m_shortPicture = made(m_dir.path(), "short-picture.mp4", 1, 2);
    m_lateSound = made(m_dir.path(), "late-sound.mp4", 2, 1.5, 0.5);
    m_freeze = m_dir.filePath("freeze.mp4");
    fixtures::writeWithFfmpeg(
        {{m_freeze,
          {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=3", "-f", "lavfi", "-i", "sine=d=3.2",
           "-vf", "select='lt(t,2.5)+not(mod(n,3))'", "-vsync", "vfr", "-c:v", "libx264",
           "-pix_fmt", "yuv420p", "-c:a", "aac"}}});
}

void TestWrittenMedia::checksWhatTheFileHolds_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Expected>("expected");
    // Empty when the file passes.
    QTest::addColumn<QString>("message");
    const QString name = "\u201cTrip (edited).mp4\u201d";
    QTest::newRow("whole") << m_whole << lasting(2.0, 2.0) << QString();
    QTest::newRow("picture alone asked") << m_whole << lasting(2.0, std::nullopt) << QString();
    QTest::newRow("a frame short of what was asked")
        << m_whole << lasting(2.0 + 1 / 30.0, 2.0) << QString();
    QTest::newRow("picture two frames short")
        << m_whole << lasting(2.0 + 2 / 30.0, 2.0)
        << told(name + " came out with 2.00 s of picture instead of 2.07 s.");
    QTest::newRow("sound that starts late") << m_lateSound << lasting(2.0, 2.0) << QString();
    QTest::newRow("sound longer than asked")
        << m_whole << lasting(2.0, 1.5)
        << told(name + " came out with 2.00 s of sound instead of 1.50 s.");
    QTest::newRow("picture ends before the sound")
        << m_shortPicture << lasting(2.0, 2.0)
        << told(name + " came out with 1.00 s of picture instead of 2.00 s.");
    QTest::newRow("no sound") << fixtures::sharedMedia("counting-silent.mp4") << lasting(2.0, 2.0)
                              << told(name + " was written without its sound.");
    QTest::newRow("no picture") << fixtures::sharedMedia("song.m4a") << lasting(1.0, 1.0)
                                << told(name + " was written without its picture.");
    QTest::newRow("picture that doesn't decode")
        << withBrokenParameters(m_dir.path(), fixtures::sharedMedia("counting-silent.mp4"))
        << lasting(2.0, std::nullopt)
        << told(name + " was written with a picture that can\u2019t be played.");
    QTest::newRow("frames only an edit list hides")
        << withHiddenLeadIn(m_dir.path(), made(m_dir.path(), "sparse.mp4", 3, 0))
        << lasting(1.5, std::nullopt)
        << told(name + " holds frames that some players show and others hide.");
    QTest::newRow("frames an edit list hides, the index listing only some")
        << withLateEdit(m_dir.path()) << lasting(1.5, std::nullopt)
        << told(name + " holds frames that some players show and others hide.");
    QTest::newRow("no media") << fixtures::sharedMedia("text.mp4") << lasting(2.0, 2.0)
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

void TestWrittenMedia::holdsWhatTheSourceHoldsOfTheStretches_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<TimeRange>>("stretches");
    QTest::addColumn<std::optional<double>>("picture");
    QTest::addColumn<std::optional<double>>("sound");
    // The longest frame at the picture's ends, which it may be off by.
    QTest::addColumn<double>("endFrame");
    using Length = std::optional<double>;
    QTest::newRow("within both") << m_whole << QList<TimeRange>{{0.5, 1.5}} << Length(1.0)
                                 << Length(1.0) << frame;
    QTest::newRow("from the start, the sound's priming trimmed")
        << m_whole << QList<TimeRange>{{0, 1}} << Length(1.0) << Length(1.0) << frame;
    QTest::newRow("past the picture's end")
        << m_shortPicture << QList<TimeRange>{{0.5, 1.5}} << Length(0.5) << Length(1.0) << frame;
    // Wholly past the picture's end, the last frame shows throughout, as in a player.
    QTest::newRow("after the picture's end")
        << m_shortPicture << QList<TimeRange>{{1.2, 1.8}} << Length(0.6) << Length(0.6) << frame;
    QTest::newRow("a stretch before one past the picture's end")
        << m_shortPicture << QList<TimeRange>{{0, 0.5}, {0.5, 1.7}} << Length(1.0) << Length(1.7)
        << frame;
    // The picture stops within the first stretch, which then fills its length; the second holds
    // the last frame.
    QTest::newRow("a stretch past the picture's end after one it ends in")
        << m_shortPicture << QList<TimeRange>{{0.5, 1.5}, {1.5, 2}} << Length(1.5) << Length(1.5)
        << frame;
    QTest::newRow("silent") << fixtures::sharedMedia("counting-silent.mp4")
                            << QList<TimeRange>{{0, 1}} << Length(1.0) << Length() << frame;
    // Every third frame from 2.5 s on: the frame at 2.7 s lies mostly past the end (2.74 s), so the
    // one at 2.6 s ends the stretch, lasting a tenth.
    QTest::newRow("frames of varying length")
        << m_freeze << QList<TimeRange>{{1.5, 2.74}} << Length(1.2) << Length(1.24) << 0.1;
    QTest::newRow("a picture that stops before the sound")
        << m_freeze << QList<TimeRange>{{1.5, 3.2}} << Length(2.9 + frame - 1.5) << Length(1.7)
        << frame;
}

// What the source holds is read from its packets, not its header: where each stream stops, and
// how long its frames there last.
void TestWrittenMedia::holdsWhatTheSourceHoldsOfTheStretches() {
    QFETCH(QString, file);
    QFETCH(QList<TimeRange>, stretches);
    QFETCH(std::optional<double>, picture);
    QFETCH(std::optional<double>, sound);
    QFETCH(double, endFrame);
    const Result<MediaFile> source = MediaFile::open(file, MediaFile::Probe::header);
    QVERIFY(source.ok());
    const Expected held = writtenmedia::of(*source, stretches);
    QCOMPARE(held.picture.has_value(), picture.has_value());
    QCOMPARE(held.sound.has_value(), sound.has_value());
    if (picture) {
        QVERIFY2(std::abs(held.picture->seconds - *picture) < 0.01,
                 qPrintable(QString::number(held.picture->seconds)));
        QVERIFY2(held.picture->allowance >= endFrame,
                 qPrintable(QString::number(held.picture->allowance)));
        QVERIFY(held.picture->allowance < endFrame + 2 * frame);
    }
    if (sound)
        QVERIFY2(std::abs(held.sound->seconds - *sound) < 0.03,
                 qPrintable(QString::number(held.sound->seconds)));
}

void TestWrittenMedia::aQuickClipMayEndLaterNeverSooner_data() {
    QTest::addColumn<double>("seconds");
    // Empty when the file passes.
    QTest::addColumn<QString>("message");
    const QString name = "\u201cTrip (0.00\u20131.50).mp4\u201d";
    QTest::newRow("as asked") << 1.5 << QString();
    QTest::newRow("four frames past the end") << 1.5 + 4 * frame << QString();
    QTest::newRow("seven frames past the end")
        << 1.5 + 7 * frame << told(name + " came out with 1.73 s of picture instead of 1.50 s.");
    QTest::newRow("three frames short")
        << 1.5 - 3 * frame << told(name + " came out with 1.40 s of picture instead of 1.50 s.");
}

// A quick clip of the first 1.5 s of the whole file: it may hold a few frames past its end, which
// those before the end are decoded from, but never stop short of it.
void TestWrittenMedia::aQuickClipMayEndLaterNeverSooner() {
    QFETCH(double, seconds);
    QFETCH(QString, message);
    const Result<MediaFile> source = MediaFile::open(m_whole, MediaFile::Probe::header);
    QVERIFY(source.ok());
    const Expected expected = writtenmedia::ofQuickClip(*source, {0, 1.5}, 4);
    const QString clip =
        made(m_dir.path(), QString("clip-%1.mp4").arg(QTest::currentDataTag()), seconds, seconds);
    const Status checked = writtenmedia::verify(clip, expected, "Trip (0.00\u20131.50).mp4");
    QCOMPARE(checked ? QString() : checked.error().message(), message);
}

void TestWrittenMedia::readsBackAsWritten_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("damage");
    // Empty when the file passes.
    QTest::addColumn<QString>("message");
    const QString changed =
        told("\u201cTrip.mp4\u201d was written but doesn\u2019t read back as it was written.");
    for (const QString extension : {"mp4", "mkv"}) {
        QTest::addRow("%s as written", qPrintable(extension)) << extension << "" << QString();
        QTest::addRow("%s garbled", qPrintable(extension)) << extension << "garbled" << changed;
    }
    // Onto the keyframe at 2 s: the reader leaves the 60 frames before it out, with none shown as
    // hidden, where a player that ignores edit lists still shows them.
    QTest::newRow("mp4 edit list moved on") << QString("mp4") << "edit moved on" << changed;
}

// Ten seconds copied with a digest of every packet written, then damaged: garbled in the middle,
// where nothing else is read, or with packets that the reader leaves out.
void TestWrittenMedia::readsBackAsWritten() {
    QFETCH(QString, extension);
    QFETCH(QString, damage);
    QFETCH(QString, message);
    const QString source = m_dir.filePath("ten-seconds.mp4");
    if (!QFile::exists(source))
        fixtures::writeWithFfmpeg(
            {{source,
              {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=10", "-f", "lavfi", "-i",
               "sine=d=10", "-c:v", "libx264", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac"}}});
    const QString path =
        m_dir.filePath(QString("copy-%1.%2").arg(QTest::currentDataTag(), extension));
    PacketDigest digest;
    const Result<QList<TimeRange>> taken =
        streamcopy::write(source, {{0, 10}}, streamcopy::Tracks::every, path, extension,
                          streamcopy::Fit::keyframes, digest);
    QVERIFY(taken.ok());
    const Result<MediaFile> opened = MediaFile::open(source, MediaFile::Probe::header);
    QVERIFY(opened.ok());
    Expected expected = writtenmedia::of(*opened, *taken);
    expected.packets = digest.streams();
    QVERIFY(writtenmedia::verify(path, expected, "Trip.mp4").ok());
    const QByteArray bytes = fixtures::readFile(path);
    QByteArray damaged = bytes;
    if (damage == "garbled")
        damaged = damaged::garbled(bytes);
    else if (damage == "edit moved on")
        damaged = damaged::editMovedOn(bytes, 2);
    QVERIFY(!written(path, damaged).isEmpty());
    const Status checked = writtenmedia::verify(path, expected, "Trip.mp4");
    QCOMPARE(checked ? QString() : checked.error().message(), message);
}

void TestWrittenMedia::theWritersDecodeOfItsPictureCountsWithItsPackets_data() {
    QTest::addColumn<bool>("withPackets");
    QTest::addColumn<bool>("endDecodes");
    // Empty when the file passes.
    QTest::addColumn<QString>("message");
    const QString unplayable =
        told("\u201cTrip.mp4\u201d was written with a picture that can\u2019t be played.");
    QTest::newRow("decoded, with the packets") << true << true << QString();
    QTest::newRow("not decoded, with the packets") << true << false << unplayable;
    // The file's own last frames are decoded instead: they do.
    QTest::newRow("not decoded, without the packets") << false << false << QString();
}

// A whole file, as a writer that decoded its picture's packets while it wrote them tells it: the
// writer's answer stands for the file's last frames only where the file reads back with the very
// packets it decoded.
void TestWrittenMedia::theWritersDecodeOfItsPictureCountsWithItsPackets() {
    QFETCH(bool, withPackets);
    QFETCH(bool, endDecodes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QString("told-%1.mp4").arg(QTest::currentDataTag()));
    PacketDigest digest;
    const Result<QList<TimeRange>> taken =
        streamcopy::write(m_whole, {{0, 2}}, streamcopy::Tracks::every, path, "mp4",
                          streamcopy::Fit::keyframes, digest);
    QVERIFY(taken.ok());
    Expected expected = lasting(2.0, 2.0);
    if (withPackets)
        expected.packets = digest.streams();
    std::promise<bool> told;
    told.set_value(endDecodes);
    expected.pictureEndDecodes = told.get_future().share();
    const Status checked = writtenmedia::verify(path, expected, "Trip.mp4");
    QCOMPARE(checked ? QString() : checked.error().message(), message);
}

// The file's AAC sound copied by ffmpeg, its 40th packet on moved by that many samples: a gap
// before it, or an overlap where they are fewer than none; into Matroska from MPEG-4.
QString withSoundMoved(const QString& folder, const QString& from, int samples,
                       const QString& extension = "mp4") {
    const QString moved = folder + QString("/moved-%1.mp4").arg(samples);
    if (!QFile::exists(moved))
        fixtures::writeWithFfmpeg({{moved,
                                    {"-i", from, "-c", "copy", "-bsf:a",
                                     QString("setts=ts='if(gte(N,40),PTS%1%2,PTS)'")
                                         .arg(samples < 0 ? "" : "+")
                                         .arg(samples)}}});
    if (extension == "mp4")
        return moved;
    const QString path = folder + QString("/moved-%1.%2").arg(samples).arg(extension);
    fixtures::writeWithFfmpeg({{path, {"-i", moved, "-c", "copy"}}});
    return path;
}

// The file's sound coded anew by each encoder, in MPEG-4 and Matroska, as it is and with its
// packets from 1 s on moved by 3360 ticks of its time base (70 to 76 ms): which codecs tell each
// packet's samples by its size alone and which only by its own header, Opus's of one frame and of
// three (60 ms of 20 ms frames), FLAC's last block shorter than the others.
struct Recoded {
    QString name;
    QString inStep;
    QString gap;
};

QList<Recoded> recodedWithGaps(const QString& folder, const QString& from) {
    const QList<std::pair<QString, QStringList>> codecs{
        {"AAC", {"aac"}},      {"MP3", {"libmp3lame"}},
        {"AC-3", {"ac3"}},     {"E-AC-3", {"eac3"}},
        {"Opus", {"libopus"}}, {"Opus in 60 ms packets", {"libopus", "-frame_duration", "60"}},
        {"FLAC", {"flac"}}};
    const QStringList experimental{"-strict", "-2"};
    const QString moved = "setts=ts='if(gte(PTS*TB,1),PTS+3360,PTS)'";
    QList<FfmpegOutput> coded, gapped, remuxed;
    QList<Recoded> recoded;
    for (qsizetype i = 0; i < codecs.size(); ++i) {
        const QString stem = folder + QString("/recoded-%1").arg(i);
        coded.append({stem + ".mp4", QStringList{"-i", from, "-c:v", "copy", "-c:a"} +
                                         codecs[i].second + experimental});
        gapped.append(
            {stem + "-gap.mp4",
             QStringList{"-i", stem + ".mp4", "-c", "copy", "-bsf:a", moved} + experimental});
        for (const QString& kind : {QString(), QString("-gap")})
            remuxed.append({stem + kind + ".mkv", {"-i", stem + kind + ".mp4", "-c", "copy"}});
        for (const QString extension : {"mp4", "mkv"})
            recoded.append({codecs[i].first + " in " + (extension == "mp4" ? "MPEG-4" : "Matroska"),
                            stem + "." + extension, stem + "-gap." + extension});
    }
    for (const QList<FfmpegOutput>& step : {coded, gapped, remuxed})
        fixtures::writeWithFfmpeg(step);
    return recoded;
}

void TestWrittenMedia::soundOutOfStepIsRefused_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("file");
    // Empty when the file passes.
    QTest::addColumn<QString>("message");
    const QString outOfStep =
        told("\u201cTrip (edited).mp4\u201d was written with sound that plays out of step.");
    const QString folder = m_dir.path();
    // 70 ms, as a phone's sound stops before its picture.
    QTest::newRow("a gap") << m_whole << withSoundMoved(folder, m_whole, 3360) << outOfStep;
    QTest::newRow("a gap in Matroska")
        << m_whole << withSoundMoved(folder, m_whole, 3360, "mkv") << outOfStep;
    QTest::newRow("an overlap") << m_whole << withSoundMoved(folder, m_whole, -300) << outOfStep;
    QTest::newRow("the source's own gap") << withSoundMoved(folder, m_whole, 3360)
                                          << withSoundMoved(folder, m_whole, 3360) << QString();
    QTest::newRow("the source's own gap made larger")
        << withSoundMoved(folder, m_whole, 3360) << withSoundMoved(folder, m_whole, 6720)
        << outOfStep;
    QTest::newRow("none") << m_whole << m_whole << QString();
    for (const Recoded& recoded : recodedWithGaps(folder, m_whole)) {
        QTest::addRow("%s", qPrintable(recoded.name))
            << recoded.inStep << recoded.inStep << QString();
        QTest::addRow("%s with a gap", qPrintable(recoded.name))
            << recoded.inStep << recoded.gap << outOfStep;
    }
}

// Players play a stream's samples one after another, whatever its timestamps say: a file whose
// sound's timestamps part from its samples where the source's don't is refused.
void TestWrittenMedia::soundOutOfStepIsRefused() {
    QFETCH(QString, source);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const Result<MediaFile> opened = MediaFile::open(source, MediaFile::Probe::header);
    QVERIFY(opened.ok());
    const Status checked =
        writtenmedia::verify(file, writtenmedia::of(*opened, {{0, 2.5}}), "Trip (edited).mp4");
    QCOMPARE(checked ? QString() : checked.error().message(), message);
}

MORVANE_TEST_MAIN(TestWrittenMedia)
#include "test_written_media.moc"
