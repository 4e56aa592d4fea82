// Clips and edited videos written from generated media, read back with the ffmpeg programs: the
// frame a player shows first (each frame's brightness tells its number), the codec, which tells a
// copy from an encode, the container, the length, and what stays on disk when a write fails.
#include "core/selection_store.h"
#include "damaged_media.h"
#include "media/frame_grabber.h"
#include "media/media_file.h"
#include "media/photo_info.h"
#include "platform/temporaries.h"
#include "read_back_damage.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/small_file_system.h"
#include "support/test_home.h"
#include "video/clip_exporter.h"
#include "video/composition_probe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(EditState)
Q_DECLARE_METATYPE(ClipExporter::Failure::Made)

namespace {

// The shared counting clips: 30 frames a second, a keyframe about every 15.
constexpr double frameRate = 30;

QByteArray run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

QString probed(const QString& path, const QString& stream, const QString& entry) {
    QStringList arguments{"-v", "error"};
    if (!stream.isEmpty())
        arguments += {"-select_streams", stream};
    arguments += {"-show_entries", entry, "-of", "csv=p=0", path};
    return QString::fromUtf8(run("ffprobe", arguments)).trimmed();
}

QString videoCodec(const QString& path) {
    return probed(path, "v:0", "stream=codec_name");
}

bool hasSound(const QString& path) {
    return !probed(path, "a:0", "stream=codec_name").isEmpty();
}

double duration(const QString& path) {
    return probed(path, {}, "format=duration").toDouble();
}

int videoPackets(const QString& path) {
    return QString::fromUtf8(
               run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_packets",
                               "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path}))
        .trimmed()
        .toInt();
}

// The number of the first frame a player shows from the time on, read from its brightness (16 +
// step × the number in video range, so step × 255 / 219 in the full range of gray); -1 when
// nothing decodes.
int frameAt(const QString& path, double seconds, int step = 3) {
    const QByteArray gray =
        run("ffmpeg", {"-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v", "1",
                       "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    if (gray.isEmpty())
        return -1;
    double sum = 0;
    for (char value : gray)
        sum += static_cast<unsigned char>(value);
    return static_cast<int>(std::lround(sum / gray.size() / (step * 255.0 / 219)));
}

int firstFrame(const QString& path) {
    return frameAt(path, 0);
}

// Every frame and sample decodes without an error.
bool plays(const QString& path) {
    QByteArray errors;
    run("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"}, &errors);
    return errors.isEmpty() && duration(path) > 0;
}

// The frames of the picture that decode, as a player shows them.
int videoFrames(const QString& path) {
    return QString::fromUtf8(
               run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames",
                               "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path}))
        .trimmed()
        .toInt();
}

// The time of the video's last keyframe at or before the time.
double keyframeAtOrBefore(const QString& path, double time) {
    const QString listed =
        QString::fromUtf8(run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "packet=pts_time,flags", "-of", "csv=p=0", path}));
    double keyframe = 0;
    for (const QString& line : listed.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        if (fields.size() == 2 && fields[1].contains('K') && fields[0].toDouble() <= time + 0.001)
            keyframe = std::max(keyframe, fields[0].toDouble());
    }
    return keyframe;
}

// The frames ffmpeg shows of the file: when each starts, and the number its grey tells (16 + 2 ×
// it in video range).
QList<std::pair<double, int>> shownFrames(const QString& path) {
    QStringList times =
        QString::fromUtf8(
            run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "frame=best_effort_timestamp_time", "-of", "csv=p=0", path}))
            .split('\n', Qt::SkipEmptyParts);
    const QByteArray grays =
        run("ffmpeg", {"-v", "error", "-i", path, "-vf", "scale=1:1:flags=area", "-fps_mode",
                       "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    QList<std::pair<double, int>> frames;
    for (qsizetype i = 0; i < std::min(times.size(), grays.size()); ++i)
        frames.append({times[i].remove(',').toDouble(),
                       int(std::lround(uchar(grays[i]) * 219 / (2 * 255.0)))});
    return frames;
}

// Where the first beep from the time on is heard, playing the file's sound sample after sample
// from its first.
std::optional<double> beepFrom(const QString& path, double time) {
    constexpr int rate = 8000;
    const double start = probed(path, "a:0", "stream=start_time").toDouble();
    const QByteArray heard = run("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1",
                                            "-ar", QString::number(rate), "-f", "f32le", "-"});
    const auto* samples = reinterpret_cast<const float*>(heard.constData());
    for (qsizetype i = std::max<qsizetype>(0, std::lround((time - start) * rate));
         i < heard.size() / qsizetype(sizeof(float)); ++i) {
        if (std::abs(samples[i]) > 0.2f)
            return start + double(i) / rate;
    }
    return std::nullopt;
}

// Where the file's stream stops showing: the end of its last packet.
double shownUntil(const QString& path, const QString& stream) {
    const QStringList packets =
        QString::fromUtf8(run("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                          "packet=pts_time,duration_time", "-of", "csv=p=0", path}))
            .split('\n', Qt::SkipEmptyParts);
    double end = 0;
    for (const QString& packet : packets) {
        const QStringList fields = packet.split(',');
        if (fields.size() >= 2)
            end = std::max(end, fields[0].toDouble() + fields[1].toDouble());
    }
    return end;
}

// Whether the ffmpeg program has the encoder.
bool encodes(const QString& encoder) {
    static const QByteArray encoders = run("ffmpeg", {"-hide_banner", "-encoders"});
    return encoders.contains(' ' + encoder.toUtf8() + ' ');
}

// "MPEG-4", "QuickTime" or "Matroska", from the file's first bytes.
QString container(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(64);
    if (head.startsWith("\x1a\x45\xdf\xa3"))
        return head.contains("webm") ? "WebM" : "Matroska";
    if (head.mid(4, 4) != "ftyp")
        return "unknown";
    return head.mid(8, 4) == "qt  " ? "QuickTime" : "MPEG-4";
}

QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({SelectionStore::exportPrefix + '*'},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

Segment piece(double from, double to, std::optional<QString> file = std::nullopt) {
    return Segment{std::move(file), {from, to}};
}

// The writes a person can ask for, by name, of two seconds of the video into target.
Status writeOf(const QString& kind, const QString& video, const QString& target) {
    if (kind == "edit")
        return ClipExporter::render(video, EditState{{piece(0, 1), piece(1, 2)}, {}}, target);
    return ClipExporter::cut(video, {0, 2}, target, kind == "precise cut");
}

// What the person is told of a write that failed on the path for the system's reason.
QString cannotUse(const QString& name, int errnum) {
    return QString("\u201c%1\u201d couldn\u2019t be used: %2.")
        .arg(name, QString::fromLocal8Bit(std::strerror(errnum)));
}

// In a child process, where a failed comparison can't fail the test: 0 when the write failed
// with that message and left the folder empty, else 1 (and what differed on the error output).
int failsWith(const QString& kind, const QString& video, const QString& folder,
              const QString& message) {
    const Status written = writeOf(kind, video, folder + "/clip.mp4");
    const QString told = written ? QString("written") : written.error().message();
    const QStringList left = fixtures::listNames(folder);
    if (told == message && left.isEmpty())
        return 0;
    qWarning("%s: told \"%s\", left %s", qPrintable(kind), qPrintable(told),
             qPrintable(left.join(", ")));
    return 1;
}

} // namespace

class TestClipExporter : public QObject {
    Q_OBJECT

private slots:
    void labelsHoldNoColon_data();
    void labelsHoldNoColon();
    void quickCutStartsOnItsKeyframe_data();
    void quickCutStartsOnItsKeyframe();
    void quickCutFarFromItsKeyframeIsSaved();
    void quickCutKeepsEveryTrack_data();
    void quickCutKeepsEveryTrack();
    void preciseCutStartsOnTheAskedFrame_data();
    void preciseCutStartsOnTheAskedFrame();
    void encodeKeepsTheTimesOfSparseFrames_data();
    void encodeKeepsTheTimesOfSparseFrames();
    void encodeBeforeAnOpenGroupStartsOnTheAskedFrame_data();
    void encodeBeforeAnOpenGroupStartsOnTheAskedFrame();
    void pictureLastsAsLongAsTheSound_data();
    void pictureLastsAsLongAsTheSound();
    void containerFollowsTheExtension_data();
    void containerFollowsTheExtension();
    void existingTargetStaysAsItWas_data();
    void existingTargetStaysAsItWas();
    void failedWriteLeavesNothing();
    void failedWriteNamesWhatIsMadeAndWhy_data();
    void failedWriteNamesWhatIsMadeAndWhy();
    void fullDiskIsToldAsSuch_data();
    void fullDiskIsToldAsSuch();
    void damageFoundOnReadBackLeavesNothing_data();
    void damageFoundOnReadBackLeavesNothing();
    void everyContainerReadsBackWhatWasWritten_data();
    void everyContainerReadsBackWhatWasWritten();
    void sourceCutShortIsNotWritten();
    void musicCutShortIsNotWritten();
    void killedWritersTemporaryIsSwept();
    void editOfReorderedFramesShowsNoneCutAway();
    void copiedEditWithItsSoundOffHasNone();
    void theMainPictureAndSoundAreTakenOverTheFirst();
    void editShowsNoFrameCutAway_data();
    void editShowsNoFrameCutAway();
    void editWithOtherMediaIsEncoded_data();
    void editWithOtherMediaIsEncoded();
    void encodedSplitKeepsEveryFrame_data();
    void encodedSplitKeepsEveryFrame();
    void copyTheContainerRefusesIsEncoded();
    void turnedPictureIsUprightLikeFfmpegShowsIt();
    void editOfAPiecePastItsFilesEndIsSaved();
    void encodedEditShowsEachFlashWithItsBeep_data();
    void encodedEditShowsEachFlashWithItsBeep();
    void aFailedWriteIsToldAsWhatWasMade();
    void everyCodecIsWrittenWhole_data();
    void everyCodecIsWrittenWhole();
    void editKeepsEveryFrameOfItsTimeline_data();
    void editKeepsEveryFrameOfItsTimeline();
    void copiedEditsSoundFollowsOnAtEachJoin_data();
    void copiedEditsSoundFollowsOnAtEachJoin();
    void quickCutOfFramesOutOfOrderIsRefused();
    void manyWritesOfOneSourceBackToBackAndAtOnce();

private:
    // Two seconds of the shared counting frames (a keyframe every half second, a tone) with the
    // encoders of the current row, made when first asked for; skips the row when the ffmpeg
    // program lacks one.
    QString codecSource();

    // Four seconds at 20 frames a second with a keyframe every two, made when first asked for;
    // its sound stops that long before its picture.
    QString longGroups(double soundShort = 0);

    // 3.3 s of HEVC in open groups of a second, as x265 makes them, the four pictures before each
    // keyframe decoded after it; each frame's grey is its number (16 + 2 × it), but those at
    // k + 0.5 s flash white while a beep starts. Stored turned a quarter when turned; made when
    // first asked for.
    QString openGroups(bool turned);

    // 5 s at the rate whose frame starting on each second from the first flashes white while a
    // beep starts; the others are dark. Stored turned a quarter when turned; made when first
    // asked for.
    QString flashesAndBeeps(int rate, bool turned);

    QTemporaryDir m_dir;
};

QString TestClipExporter::longGroups(double soundShort) {
    const QString video = m_dir.filePath(QString("long-groups-%1.mp4").arg(soundShort));
    if (!QFile::exists(video))
        fixtures::writeWithFfmpeg(
            {{video,
              {"-f",           "lavfi",
               "-i",           "color=black:s=160x96:r=20:d=4,geq=lum='16+2*N':cb=128:cr=128",
               "-f",           "lavfi",
               "-i",           QString("sine=d=%1").arg(4 - soundShort),
               "-c:v",         "libx265",
               "-tag:v",       "hvc1",
               "-x265-params", "keyint=40:min-keyint=40:scenecut=0:bframes=0:log-level=error",
               "-pix_fmt",     "yuv420p",
               "-c:a",         "aac",
               "-t",           "4"}}});
    return video;
}

QString TestClipExporter::openGroups(bool turned) {
    const QString video = m_dir.filePath("open-groups.mp4");
    if (!QFile::exists(video))
        fixtures::writeWithFfmpeg(
            {{video,
              {"-f", "lavfi", "-i",
               "color=black:s=160x96:r=30:d=3.3,"
               "geq=lum='if(eq(mod(N,30),15),235,16+2*N)':cb=128:cr=128",
               "-f", "lavfi", "-i",
               "aevalsrc='if(gte(t,0.5)*lt(mod(t-0.5,1),0.1),0.5*sin(2*PI*1000*t),"
               "0.01*sin(2*PI*440*t))':s=48000:d=3.3",
               "-c:v", "libx265", "-tag:v", "hvc1", "-x265-params",
               "keyint=30:min-keyint=30:b-adapt=0:log-level=error", "-pix_fmt", "yuv420p", "-c:a",
               "aac"}}});
    const QString stored = m_dir.filePath("open-groups-turned.mp4");
    if (turned && !QFile::exists(stored))
        fixtures::writeWithFfmpeg(
            {{stored, {"-i", video, "-c", "copy", "-metadata:s:v:0", "rotate=90"}}});
    return turned ? stored : video;
}

QString TestClipExporter::flashesAndBeeps(int rate, bool turned) {
    const QString video = m_dir.filePath(QString("flashes-%1.mp4").arg(rate));
    if (!QFile::exists(video))
        fixtures::writeWithFfmpeg(
            {{video,
              {"-f", "lavfi", "-i",
               QString("color=black:s=160x96:r=%1:d=5,"
                       "geq=lum='if(eq(mod(N,%1),0)*gte(N,%1),235,16+mod(N,30))':cb=128:cr=128")
                   .arg(rate),
               "-f", "lavfi", "-i",
               "aevalsrc='if(gte(t,1)*lt(mod(t,1),0.1),0.5*sin(2*PI*1000*t),"
               "0.01*sin(2*PI*440*t))':s=48000:d=5",
               "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}}});
    const QString stored = m_dir.filePath(QString("flashes-%1-turned.mp4").arg(rate));
    if (turned && !QFile::exists(stored))
        fixtures::writeWithFfmpeg(
            {{stored, {"-i", video, "-c", "copy", "-metadata:s:v:0", "rotate=90"}}});
    return turned ? stored : video;
}

void TestClipExporter::labelsHoldNoColon_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QString>("label");
    QTest::newRow("minutes") << 65.4 << 130.9 << QString("1.05\u20132.10");
    QTest::newRow("hours") << 3725.0 << 3730.0 << QString("1.02.05\u20131.02.10");
    QTest::newRow("start") << 0.0 << 7.0 << QString("0.00\u20130.07");
}

void TestClipExporter::labelsHoldNoColon() {
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QString, label);
    QCOMPARE(ClipExporter::label({start, end}), label);
    QCOMPARE(ClipExporter::Work().label({start, end}), label);
}

void TestClipExporter::quickCutStartsOnItsKeyframe_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("codec");
    QTest::newRow("H.264 into MPEG-4") << "counting.mp4"
                                       << "h264.mp4"
                                       << "h264";
    QTest::newRow("HEVC into QuickTime") << "counting-hevc.mp4"
                                         << "hevc.mov"
                                         << "hevc";
    QTest::newRow("H.264 into Matroska") << "counting.mp4"
                                         << "h264.mkv"
                                         << "h264";
}

// Frame 24 lies between two keyframes: the copy starts on the one before it and holds no frame
// before that one, so every reader shows the same frames, whether it honours edit lists or not.
void TestClipExporter::quickCutStartsOnItsKeyframe() {
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, codec);
    const QString video = fixtures::sharedMedia(source);
    const QString target = m_dir.filePath(name);
    const Status cut = ClipExporter::cut(video, {0.8, 1.6}, target, false);
    QVERIFY2(cut.ok(), qPrintable(cut ? QString() : cut.error().message()));
    QVERIFY(plays(target));
    QCOMPARE(videoCodec(target), codec);
    QVERIFY(hasSound(target));
    const double keyframe = keyframeAtOrBefore(video, 0.8);
    QCOMPARE(firstFrame(target), int(std::lround(keyframe * frameRate)));
    QCOMPARE(videoFrames(target), videoPackets(target));
    // The end may take in the frames that the last ones before it need.
    QVERIFY2(std::abs(duration(target) - (1.6 - keyframe)) < 0.15,
             qPrintable(QString::number(duration(target))));
    QVERIFY(temporaries(m_dir.path()).isEmpty());
}

void TestClipExporter::quickCutKeepsEveryTrack_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tracks");
    QTest::newRow("MPEG-4") << "tracks.mp4"
                            << "video,audio,audio,data";
    QTest::newRow("QuickTime") << "tracks.mov"
                               << "video,audio,audio,data";
    // Matroska holds no timecode track; it keeps the timecode as a tag of the picture.
    QTest::newRow("Matroska") << "tracks.mkv"
                              << "video,audio,audio";
}

// A camera's clip with two sound tracks and a timecode, keyframes every second: a quick clip
// copies every track, the timecode that of its first frame (the keyframe at 2 s, frame 60); an
// edit keeps the main sound only.
void TestClipExporter::quickCutKeepsEveryTrack() {
    QFETCH(QString, name);
    QFETCH(QString, tracks);
    const QString video = m_dir.filePath("two tracks.mp4");
    if (!QFile::exists(video))
        fixtures::writeWithFfmpeg(
            {{video, {"-f",        "lavfi",      "-i",   "testsrc2=s=160x90:r=30:d=4",
                      "-f",        "lavfi",      "-i",   "sine=f=440:d=4",
                      "-f",        "lavfi",      "-i",   "sine=f=880:d=4",
                      "-map",      "0",          "-map", "1",
                      "-map",      "2",          "-c:v", "libx264",
                      "-g",        "30",         "-c:a", "aac",
                      "-timecode", "01:00:00:00"}}});
    const QString target = m_dir.filePath(name);
    const Status cut = ClipExporter::cut(video, {2.2, 3.5}, target, false);
    QVERIFY2(cut.ok(), qPrintable(cut ? QString() : cut.error().message()));
    QCOMPARE(probed(target, {}, "stream=codec_type").split('\n').join(','), tracks);
    QCOMPARE(probed(target, "v:0", "stream_tags=timecode"), QString("01:00:02:00"));
    QCOMPARE(probed(target, "a:1", "stream=codec_name"), QString("aac"));

    const QString edited = m_dir.filePath("edited " + name);
    const EditState edit{{piece(2, 3), piece(1, 2)}, {}};
    const Status rendered = ClipExporter::render(video, edit, edited);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QCOMPARE(probed(edited, {}, "stream=codec_type").split('\n').join(','), QString("video,audio"));
}

// The keyframe before the start is most of a long group of pictures away: the clip starts there.
void TestClipExporter::quickCutFarFromItsKeyframeIsSaved() {
    const QString video = m_dir.filePath("long-group.mp4");
    fixtures::writeWithFfmpeg(
        {{video,
          {"-f", "lavfi", "-i", "color=black:s=160x96:r=30:d=5,geq=lum='16+N':cb=128:cr=128", "-f",
           "lavfi", "-i", "sine=d=5", "-c:v", "libx264", "-g", "150", "-pix_fmt", "yuv420p", "-c:a",
           "aac"}}});
    const QString target = m_dir.filePath("far.mp4");
    const Status cut = ClipExporter::cut(video, {4, 4.5}, target, false);
    QVERIFY2(cut.ok(), qPrintable(cut ? QString() : cut.error().message()));
    QVERIFY(plays(target));
    QCOMPARE(frameAt(target, 0, 1), 0);
    QCOMPARE(videoFrames(target), videoPackets(target));
    QVERIFY(std::abs(duration(target) - 4.5) < 0.05);
}

void TestClipExporter::preciseCutStartsOnTheAskedFrame_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("H.264") << "counting.mp4";
    QTest::newRow("HEVC") << "counting-hevc.mp4";
}

void TestClipExporter::preciseCutStartsOnTheAskedFrame() {
    QFETCH(QString, source);
    const QString target = m_dir.filePath("precise-" + source);
    const Status cut = ClipExporter::cut(fixtures::sharedMedia(source), {0.8, 1.6}, target, true);
    QVERIFY2(cut.ok(), qPrintable(cut ? QString() : cut.error().message()));
    QVERIFY(plays(target));
    QCOMPARE(videoCodec(target), QString("h264"));
    QVERIFY(hasSound(target));
    QVERIFY(std::abs(firstFrame(target) - 24) <= 1);
    QCOMPARE(videoPackets(target), 24);
    QVERIFY(std::abs(duration(target) - 0.8) < 0.05);
}

void TestClipExporter::encodeKeepsTheTimesOfSparseFrames_data() {
    QTest::addColumn<bool>("edited");
    QTest::newRow("precise clip") << false;
    QTest::newRow("encoded edit") << true;
}

// A screen recorder's 60 frames a second on a clock of 600, a tenth of a second apart while the
// screen stands still (numbered 0, 6, 12, …): from 0.14 s the frame of 0.1 s shows first, and the
// frame of 0.2 s must follow 0.06 s in, as the source shows it, not the first frame's head start
// early.
void TestClipExporter::encodeKeepsTheTimesOfSparseFrames() {
    QFETCH(bool, edited);
    const QString video = m_dir.filePath("sparse.mp4");
    if (!QFile::exists(video))
        fixtures::writeWithFfmpeg(
            {{video,
              {"-f", "lavfi", "-i",
               "color=black:s=160x96:r=60:d=1.2,geq=lum='16+3*N':cb=128:cr=128,"
               "select='lt(t,0.1)+gte(t,1)+not(mod(n,6))'",
               "-fps_mode", "vfr", "-bf", "0", "-video_track_timescale", "600", "-c:v", "libx264",
               "-pix_fmt", "yuv420p"}}});
    const QString target = m_dir.filePath(edited ? "sparse-edit.mp4" : "sparse-precise.mp4");
    const TimeRange range{0.14, 0.84};
    const Status written =
        edited ? ClipExporter::render(video, EditState{{piece(range.start, range.end)}, {}}, target)
               : ClipExporter::cut(video, range, target, true);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    QCOMPARE(frameAt(target, 0), 6);
    QCOMPARE(frameAt(target, 0.06), 12);
    QCOMPARE(frameAt(target, 0.56), 42);
}

void TestClipExporter::encodeBeforeAnOpenGroupStartsOnTheAskedFrame_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("edited");
    // Frame 59 shows from 1.967 s, before the keyframe at 2 s but decoded after it, from the group
    // before.
    QTest::newRow("clip from just before that frame") << 1.954 << false;
    QTest::newRow("clip from inside that frame") << 1.97 << false;
    // An edit's first frame is the one shown where it starts.
    QTest::newRow("edit of a turned copy") << 1.97 << true;
}

// A write that starts on a frame an open group shows before its first picture starts on that
// frame, as with closed groups, and the beep under a flash is heard as it is shown.
void TestClipExporter::encodeBeforeAnOpenGroupStartsOnTheAskedFrame() {
    QFETCH(double, from);
    QFETCH(bool, edited);
    const QString video = openGroups(edited);
    const QString target = m_dir.filePath(QString("open-%1.mp4").arg(QTest::currentDataTag()));
    const TimeRange range{from, 3.3};
    const Status written =
        edited ? ClipExporter::render(video, EditState{{piece(range.start, range.end)}, {}}, target)
               : ClipExporter::cut(video, range, target, true);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    QCOMPARE(videoCodec(target), QString("h264"));
    const QList<std::pair<double, int>> frames = shownFrames(target);
    QVERIFY(!frames.isEmpty());
    QCOMPARE(frames.first().second, 59);
    const auto flash =
        std::ranges::find_if(frames, [](const auto& frame) { return frame.second > 105; });
    QVERIFY2(flash != frames.end(), "the flash at 2.5 s is shown");
    const std::optional<double> beep = beepFrom(target, flash->first - 0.1);
    QVERIFY2(beep && std::abs(*beep - flash->first) < 0.02,
             qPrintable(QString("the flash at %1 s, the beep at %2 s")
                            .arg(flash->first)
                            .arg(beep.value_or(-1))));
}

void TestClipExporter::pictureLastsAsLongAsTheSound_data() {
    QTest::addColumn<EditState>("edit");
    QTest::addColumn<double>("length");
    // Empty: a precise clip of 1.2 to 4.5 s.
    QTest::newRow("precise clip") << EditState{} << 3.3;
    QTest::newRow("edit ending in the sound alone")
        << EditState{{piece(0.3, 1), piece(1.5, 4.5)}, {}} << 3.7;
}

// 2 s of picture with 5 s of sound: a precise clip or an edit that runs on past the picture shows
// its last frame until its sound ends, so that every reader shows the same.
void TestClipExporter::pictureLastsAsLongAsTheSound() {
    QFETCH(EditState, edit);
    QFETCH(double, length);
    const QString video = m_dir.filePath("short-picture.mp4");
    if (!QFile::exists(video))
        fixtures::writeWithFfmpeg(
            {{video,
              {"-f", "lavfi", "-i", "color=black:s=160x96:r=30:d=2,geq=lum='16+3*N':cb=128:cr=128",
               "-f", "lavfi", "-i", "sine=d=5", "-g", "15", "-c:v", "libx264", "-pix_fmt",
               "yuv420p", "-c:a", "aac"}}});
    const QString target = m_dir.filePath(QString("held-%1.mp4").arg(QTest::currentDataTag()));
    const Status written = edit.segments.isEmpty()
                               ? ClipExporter::cut(video, {1.2, 4.5}, target, true)
                               : ClipExporter::render(video, edit, target);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    const double picture = shownUntil(target, "v:0"), sound = shownUntil(target, "a:0");
    const QString lengths = QString("%1 s of picture, %2 s of sound, %3 frames")
                                .arg(picture)
                                .arg(sound)
                                .arg(videoFrames(target));
    QVERIFY2(std::abs(sound - length) < 0.03, qPrintable(lengths));
    QVERIFY2(std::abs(picture - sound) <= 1 / frameRate + 0.002, qPrintable(lengths));
    QVERIFY2(std::abs(videoFrames(target) - length * frameRate) <= 1, qPrintable(lengths));
    QCOMPARE(frameAt(target, length - 0.1), 59);
}

void TestClipExporter::containerFollowsTheExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("precise");
    QTest::addColumn<QString>("kind");
    QTest::newRow("upper-case MP4") << "clip.MP4" << false << "MPEG-4";
    QTest::newRow("mov") << "clip.mov" << false << "QuickTime";
    QTest::newRow("mkv") << "clip.mkv" << false << "Matroska";
    QTest::newRow("mkv encoded") << "clip-precise.mkv" << true << "Matroska";
    // WebM holds no H.264.
    QTest::newRow("webm of H.264") << "clip.webm" << false << "QuickTime";
    QTest::newRow("unknown extension") << "clip.video" << false << "QuickTime";
    QTest::newRow("no extension") << "clip" << true << "QuickTime";
}

void TestClipExporter::containerFollowsTheExtension() {
    QFETCH(QString, name);
    QFETCH(bool, precise);
    QFETCH(QString, kind);
    const QString target = m_dir.filePath(name);
    QVERIFY(
        ClipExporter::cut(fixtures::sharedMedia("counting.mp4"), {0.5, 1}, target, precise).ok());
    QCOMPARE(container(target), kind);
    QVERIFY(plays(target));
}

void TestClipExporter::existingTargetStaysAsItWas_data() {
    QTest::addColumn<int>("write");
    QTest::newRow("quick cut") << 0;
    QTest::newRow("precise cut") << 1;
    QTest::newRow("edit") << 2;
}

void TestClipExporter::existingTargetStaysAsItWas() {
    QFETCH(int, write);
    QTemporaryDir folder;
    const QString target = folder.filePath("taken.mp4");
    const QByteArray mine = "the user's own file";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(mine);
    }
    const QString video = fixtures::sharedMedia("counting.mp4");
    const Status done = write == 2 ? ClipExporter::render(video, EditState::whole(2), target)
                                   : ClipExporter::cut(video, {0.5, 1}, target, write == 1);
    QVERIFY(!done);
    QCOMPARE(done.error().kind(), Error::Kind::fileExists);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), mine);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"taken.mp4"});
}

void TestClipExporter::failedWriteLeavesNothing() {
    QTemporaryDir folder;
    const QString notMedia = folder.filePath("notes.mp4");
    {
        QFile file(notMedia);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    for (bool precise : {false, true}) {
        const Status cut =
            ClipExporter::cut(notMedia, {0, 1}, folder.filePath("clip.mp4"), precise);
        QVERIFY(!cut);
        QVERIFY(!cut.error().message().isEmpty());
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.mp4"});
}

void TestClipExporter::failedWriteNamesWhatIsMadeAndWhy_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("quick cut") << "quick cut";
    QTest::newRow("precise cut") << "precise cut";
    QTest::newRow("edit") << "edit";
}

// Never the hidden temporary: a folder that takes no new file is named with its reason, a file
// that can't be written whole is named with its own.
void TestClipExporter::failedWriteNamesWhatIsMadeAndWhy() {
    QFETCH(QString, kind);
    // Under /tmp, not the test home's private folder, so that the unprivileged user reaches the
    // folders and is refused only where the test says; with a copy of the video it can read,
    // wherever the shared media lie.
    QTemporaryDir dir(QStringLiteral("/tmp/morvane-locked-XXXXXX"));
    const QString video = dir.filePath("counting.mp4");
    QVERIFY(QFile::copy(fixtures::sharedMedia("counting.mp4"), video));
    QVERIFY(::chmod(QFile::encodeName(video).constData(), 0644) == 0);
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0711) == 0);
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0555) == 0);
    QCOMPARE(fixtures::asUnprivilegedUser(
                 [&] { return failsWith(kind, video, locked, cannotUse("locked", EACCES)); }),
             0);

    const QString open = dir.filePath("open");
    QVERIFY(QDir().mkdir(open));
    const Status written = [&] {
        const fixtures::FileSizeLimit limit(2048);
        return writeOf(kind, video, open + "/clip.mp4");
    }();
    QVERIFY(!written);
    QCOMPARE(written.error().message(), cannotUse("clip.mp4", EFBIG));
    QCOMPARE(fixtures::listNames(open), QStringList{});
}

void TestClipExporter::fullDiskIsToldAsSuch_data() {
    failedWriteNamesWhatIsMadeAndWhy_data();
}

void TestClipExporter::fullDiskIsToldAsSuch() {
    QFETCH(QString, kind);
    const QString video = fixtures::sharedMedia("counting.mp4");
    QTemporaryDir dir;
    const std::optional<int> failed = fixtures::onSmallFileSystem(dir.path(), 4096, [&] {
        return failsWith(kind, video, dir.path(), cannotUse("clip.mp4", ENOSPC));
    });
    if (!failed)
        QSKIP("no small file system can be mounted here");
    QCOMPARE(*failed, 0);
}

void TestClipExporter::damageFoundOnReadBackLeavesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<ClipExporter::Failure::Made>("made");
    using Made = ClipExporter::Failure::Made;
    QTest::newRow("quick cut garbled") << "quick cut"
                                       << "garbled" << Made::clip;
    // The picture's edit list then starts on the keyframe at 1 s.
    QTest::newRow("quick cut, its edit list moved on") << "quick cut"
                                                       << "edit moved on" << Made::clip;
    QTest::newRow("precise cut garbled") << "precise cut"
                                         << "garbled" << Made::clip;
    // The copy is refused, and so is the encode that then takes its place.
    QTest::newRow("edit garbled") << "edit"
                                  << "garbled" << Made::edit;
}

// A file that reads back otherwise than it was written, with damage in its middle or packets that
// the reader leaves out (which ffmpeg then doesn't show, and mpv does), is refused, and nothing
// stays in the folder.
void TestClipExporter::damageFoundOnReadBackLeavesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, damage);
    QFETCH(ClipExporter::Failure::Made, made);
    QTemporaryDir out;
    const ReadBackDamage damaging(out.path(), [&](const QByteArray& bytes) {
        return damage == "garbled" ? damaged::garbled(bytes) : damaged::editMovedOn(bytes, 1);
    });
    if (!damaging.watching())
        QSKIP("watching a folder's opens takes the superuser");
    const Status written =
        writeOf(kind, fixtures::sharedMedia("counting.mp4"), out.path() + "/clip.mp4");
    QVERIFY(damaging.damaged() > 0);
    QVERIFY(!written);
    const QString changed =
        "\u201cclip.mp4\u201d was written but doesn\u2019t read back as it was written.";
    const Status told = ClipExporter::told(
        ClipExporter::Failure{ClipExporter::Failure::Kind::failed, changed}.error(), made);
    QCOMPARE(written.error().message(), told.error().message());
    QCOMPARE(fixtures::listNames(out.path()), QStringList{});
}

void TestClipExporter::everyContainerReadsBackWhatWasWritten_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("container");
    // Of the copies; the precise cut is encoded.
    QTest::addColumn<QString>("codecs");
    const QString h264 = fixtures::sharedMedia("counting.mp4");
    const QString vp9 = fixtures::sharedMedia("counting-vp9.webm");
    QTest::newRow("MPEG-4") << h264 << "mp4"
                            << "MPEG-4"
                            << "h264 aac";
    QTest::newRow("QuickTime") << h264 << "mov"
                               << "QuickTime"
                               << "h264 aac";
    QTest::newRow("Matroska") << h264 << "mkv"
                              << "Matroska"
                              << "h264 aac";
    QTest::newRow("WebM") << vp9 << "webm"
                          << "WebM"
                          << "vp9 opus";
    QTest::newRow("Matroska of VP9") << vp9 << "mkv"
                                     << "Matroska"
                                     << "vp9 opus";
    // A name of a container that isn't written gets a QuickTime movie.
    QTest::newRow("named AVI") << h264 << "avi"
                               << "QuickTime"
                               << "h264 aac";
}

// Each writer's packets read back as written from every container, however it stores them: the
// encoder's H.264 after start codes, which MPEG-4 and Matroska keep after lengths, times that
// Matroska rounds and moves, the sound's priming that an edit list hides.
void TestClipExporter::everyContainerReadsBackWhatWasWritten() {
    QFETCH(QString, source);
    QFETCH(QString, extension);
    QFETCH(QString, container);
    QFETCH(QString, codecs);
    QTemporaryDir out;
    for (const QString kind : {"quick cut", "precise cut", "edit"}) {
        const QString target = out.filePath(QString("%1.%2").arg(kind, extension));
        const Status written = writeOf(kind, source, target);
        QVERIFY2(written.ok(),
                 qPrintable(kind + ": " + (written ? QString() : written.error().message())));
        if (kind == "precise cut")
            continue;
        QCOMPARE(::container(target), container);
        QCOMPARE(probed(target, {}, "stream=codec_name").simplified(), codecs);
    }
    QVERIFY(temporaries(out.path()).isEmpty());
}

// A video cut off partway with its index still whole promises more than it holds: what is asked
// of it past where it ends is refused, naming that, and nothing is written; what lies before is
// still cut.
void TestClipExporter::sourceCutShortIsNotWritten() {
    const QString whole = m_dir.filePath("whole.mp4");
    fixtures::writeWithFfmpeg(
        {{whole, {"-f",   "lavfi",   "-i",        "testsrc2=s=160x96:r=30:d=3",
                  "-f",   "lavfi",   "-i",        "sine=d=3",
                  "-c:v", "libx264", "-bf",       "0",
                  "-g",   "15",      "-pix_fmt",  "yuv420p",
                  "-c:a", "aac",     "-movflags", "+faststart"}}});
    const QStringList positions =
        QString::fromUtf8(run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "packet=pos", "-of", "csv=p=0", whole}))
            .split('\n', Qt::SkipEmptyParts);
    QCOMPARE(positions.size(), 90);
    // Into the frame at 1.5 s.
    const QString cutShort = m_dir.filePath("short.mp4");
    QVERIFY(QFile::copy(whole, cutShort));
    QVERIFY(QFile::resize(cutShort, positions[45].toLongLong() + 1));

    QTemporaryDir out;
    const QString edit = "\u201cshort.mp4\u201d ends at 0:01, before the edit does.";
    const QString clip = "\u201cshort.mp4\u201d ends at 0:01, before the clip does.";
    const Status rendered = ClipExporter::render(
        cutShort, EditState{{piece(1.5, 3), piece(0, 1.5)}, {}}, out.filePath("edit.mp4"));
    QVERIFY(!rendered);
    QCOMPARE(rendered.error().message(), edit);
    // A piece of another file that ends early, behind one that is whole.
    const Status inserted = ClipExporter::render(
        whole, EditState{{piece(0, 1), piece(1, 2.5, cutShort)}, {}}, out.filePath("edit.mp4"));
    QVERIFY(!inserted);
    QCOMPARE(inserted.error().message(), edit);
    for (bool precise : {false, true}) {
        const Status cut =
            ClipExporter::cut(cutShort, {0.5, 2.5}, out.filePath("clip.mp4"), precise);
        QVERIFY(!cut);
        QCOMPARE(cut.error().message(), clip);
    }
    QCOMPARE(fixtures::listNames(out.path()), QStringList{});

    const QString before = out.filePath("before.mp4");
    QVERIFY(ClipExporter::cut(cutShort, {0, 1.45}, before, true).ok());
    QVERIFY(plays(before));
}

// The same of music on the lane: a clip that plays past where its file ends is refused and nothing
// is written; one that ends before is written.
void TestClipExporter::musicCutShortIsNotWritten() {
    const QString whole = m_dir.filePath("whole.m4a");
    fixtures::writeWithFfmpeg(
        {{whole, {"-f", "lavfi", "-i", "sine=d=3", "-c:a", "aac", "-movflags", "+faststart"}}});
    const QStringList positions =
        QString::fromUtf8(run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                          "packet=pos", "-of", "csv=p=0", whole}))
            .split('\n', Qt::SkipEmptyParts);
    QVERIFY(positions.size() > 100);
    // Into the packet at about 1.5 s.
    const QString cutShort = m_dir.filePath("short.m4a");
    QVERIFY(QFile::copy(whole, cutShort));
    QVERIFY(QFile::resize(cutShort, positions[positions.size() / 2].toLongLong() + 1));

    const QString video = fixtures::sharedMedia("counting.mp4");
    QTemporaryDir out;
    const Status rendered =
        ClipExporter::render(video, EditState{{piece(0, 2)}, {AudioClip{cutShort, {0, 3}, 0}}},
                             out.filePath("edit.mp4"));
    QVERIFY(!rendered);
    QCOMPARE(rendered.error().message(),
             QString("\u201cshort.m4a\u201d ends at 0:01, before the edit does."));
    QCOMPARE(fixtures::listNames(out.path()), QStringList{});

    const QString before = out.filePath("before.mp4");
    const Status early = ClipExporter::render(
        video, EditState{{piece(0, 2)}, {AudioClip{cutShort, {0, 1}, 0.5}}}, before);
    QVERIFY2(early.ok(), qPrintable(early ? QString() : early.error().message()));
    QVERIFY(plays(before));
}

// A writer killed midway leaves its temporary; the next process to use the destination removes
// it, and leaves a write still under way alone.
void TestClipExporter::killedWritersTemporaryIsSwept() {
    QTemporaryDir dir;
    const QString destination = dir.filePath("Liked");
    QVERIFY(QDir().mkpath(destination));
    QVERIFY(QDir().mkpath(dir.filePath("videos")));
    const QString running = Temporaries::name(SelectionStore::exportPrefix);
    // The same name as of an earlier boot.
    const QString killed =
        QString(running).replace(SelectionStore::exportPrefix.size(), 32, QString(32, u'f'));
    for (const QString& name : {running, killed}) {
        QFile file(destination + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    SelectionStore store(dir.filePath("videos"), destination);
    QVERIFY(store.clips());
    QCOMPARE(temporaries(destination), QStringList{running});
}

// Pieces of a video whose frames are decoded out of order: a piece's last frames need a frame
// shown after its end, which a copy would show, so the edit is encoded and shows no such frame.
void TestClipExporter::editOfReorderedFramesShowsNoneCutAway() {
    const QString target = m_dir.filePath("reordered.mp4");
    const EditState edit{{piece(1.0, 1.5), piece(0.5, 1.0)}, {}};
    const Status rendered =
        ClipExporter::render(fixtures::sharedMedia("counting-hevc.mp4"), edit, target);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QVERIFY(plays(target));
    QVERIFY(hasSound(target));
    QCOMPARE(firstFrame(target), 30);
    QCOMPARE(frameAt(target, 0.5 - 1 / frameRate / 4), 15);
    QVERIFY2(std::abs(duration(target) - 1.0) <= 1 / frameRate + 0.001,
             qPrintable(QString::number(duration(target))));
}

// With the video's sound switched off the copy has none.
void TestClipExporter::copiedEditWithItsSoundOffHasNone() {
    const QString silent = m_dir.filePath("copied-silent.mp4");
    EditState edit{{piece(2, 3), piece(0, 1)}, {}};
    edit.videoSoundOff = true;
    QVERIFY(ClipExporter::render(longGroups(), edit, silent).ok());
    QCOMPARE(videoCodec(silent), QString("hevc"));
    QVERIFY(!hasSound(silent));
}

// A file whose first picture is a small preview and whose first sound a mono commentary that
// stops after 1 s, before the main picture and the stereo sound that FFmpeg takes as its best: the
// plan, the written edit and the inspector take the main ones, so a piece after the commentary's
// end has its sound.
void TestClipExporter::theMainPictureAndSoundAreTakenOverTheFirst() {
    const QString video = m_dir.filePath("commentary first.mp4");
    const QString tone = "0.5*sin(2*PI*880*t)";
    fixtures::writeWithFfmpeg({{video,
                                {"-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc2=s=96x54:r=30:d=3",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc2=s=320x180:r=30:d=3",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "aevalsrc=0.5*sin(2*PI*300*t):d=1",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 QString("aevalsrc=%1|%1:d=3").arg(tone),
                                 "-map",
                                 "0",
                                 "-map",
                                 "1",
                                 "-map",
                                 "2",
                                 "-map",
                                 "3",
                                 "-c:v",
                                 "libx264",
                                 "-g",
                                 "30",
                                 "-pix_fmt",
                                 "yuv420p",
                                 "-c:a",
                                 "aac",
                                 "-disposition:v:0",
                                 "0",
                                 "-disposition:v:1",
                                 "default",
                                 "-disposition:a:0",
                                 "0",
                                 "-disposition:a:1",
                                 "default"}}});
    const Result<MediaFile> opened = MediaFile::open(video);
    QVERIFY(opened.ok());
    const MediaFacts facts = composition::factsOf(*opened);
    QCOMPARE(facts.size, QSizeF(320, 180));
    QVERIFY2(std::abs(facts.soundEnd - 3) < 0.05, qPrintable(QString::number(facts.soundEnd)));
    QCOMPARE(PhotoInfo::readVideo(video).pixelSize, PhotoInfoText::pixelSize(320, 180, false));

    // Copied from its keyframes, and encoded from between them: either way the first piece's sound
    // is heard from the start.
    for (const double from : {2.0, 2.2}) {
        const EditState edit{{piece(from, 3), piece(0, 1)}, {}};
        const Result<CompositionPlan> plan = composition::probe(video, edit);
        QVERIFY(plan.ok());
        QVERIFY(plan->pieces[0].hasSound);
        const QString edited = m_dir.filePath(QString("commentary first from %1.mp4").arg(from));
        const Status rendered = ClipExporter::render(video, edit, edited);
        QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
        QCOMPARE(probed(edited, "v:0", "stream=width,height"), QString("320,180"));
        QCOMPARE(probed(edited, "a:0", "stream=channels"), QString("2"));
        const std::optional<double> heard = beepFrom(edited, 0);
        QVERIFY2(heard && *heard < 0.1, qPrintable(QString::number(heard.value_or(-1))));
    }
}

void TestClipExporter::editShowsNoFrameCutAway_data() {
    QTest::addColumn<EditState>("edit");
    QTest::addColumn<QList<int>>("firstFrames");
    QTest::addColumn<QString>("codec");
    // Keyframes at 0 and 2 s, frames 0 and 40.
    QTest::newRow("pieces on keyframes")
        << EditState{{piece(2, 3), piece(0, 1)}, {}} << QList<int>{40, 0} << "hevc";
    QTest::newRow("a later piece between keyframes")
        << EditState{{piece(0, 1), piece(2.5, 3.5)}, {}} << QList<int>{0, 50} << "h264";
    QTest::newRow("a later piece a frame after its keyframe")
        << EditState{{piece(2, 3), piece(0.05, 1.05)}, {}} << QList<int>{40, 1} << "h264";
}

// Each piece lasts one second and starts on its own first frame; a copy would start a piece on
// its keyframe, so one that starts elsewhere is encoded.
void TestClipExporter::editShowsNoFrameCutAway() {
    QFETCH(EditState, edit);
    QFETCH(QList<int>, firstFrames);
    QFETCH(QString, codec);
    const QString target = m_dir.filePath(QString("exact-%1.mp4").arg(QTest::currentDataTag()));
    const Status rendered = ClipExporter::render(longGroups(), edit, target);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QVERIFY(plays(target));
    QCOMPARE(videoCodec(target), codec);
    const double frame = 1 / 20.0;
    QVERIFY2(std::abs(duration(target) - 2) <= frame + 0.001,
             qPrintable(QString::number(duration(target))));
    // A quarter frame early, as the seek keeps the first frame from its time on.
    for (int i = 0; i < firstFrames.size(); ++i)
        QCOMPARE(frameAt(target, std::max(0.0, i - frame / 4), 2), firstFrames[i]);
    QVERIFY(temporaries(m_dir.path()).isEmpty());
}

void TestClipExporter::editWithOtherMediaIsEncoded_data() {
    QTest::addColumn<EditState>("edit");
    QTest::addColumn<double>("length");
    const QString silent = fixtures::sharedMedia("counting-silent.mp4");
    const QString song = fixtures::sharedMedia("song.m4a");
    QTest::newRow("inserted file")
        << EditState{{piece(0.5, 1.5), piece(0, 0.6, silent)}, {}} << 1.6;
    QTest::newRow("music clip") << EditState{{piece(0.2, 1.4)},
                                             {AudioClip{song, {0, 1}, 0.5, 0.5f, 0.2, 0.2}}}
                                << 1.2;
    // Stereo at 44.1 kHz until 2 s, mono at 22.05 kHz after.
    QTest::newRow("music whose layout changes")
        << EditState{{piece(0.2, 1.4)},
                     {AudioClip{fixtures::sharedMedia("stereo-then-mono-22k.mp3"), {1.4, 2.6}}}}
        << 1.2;
    QTest::newRow("picture of another size")
        << EditState{{piece(0, 0.5), piece(0, 0.5, fixtures::sharedMedia("clip.mp4"))}, {}} << 1.0;
}

void TestClipExporter::editWithOtherMediaIsEncoded() {
    QFETCH(EditState, edit);
    QFETCH(double, length);
    const QString target = m_dir.filePath(QString("encoded-%1.mp4").arg(QTest::currentDataTag()));
    const Status rendered =
        ClipExporter::render(fixtures::sharedMedia("counting-hevc.mp4"), edit, target);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QVERIFY(plays(target));
    QCOMPARE(videoCodec(target), QString("h264"));
    QVERIFY(hasSound(target));
    QVERIFY2(std::abs(duration(target) - length) < 0.05,
             qPrintable(QString::number(duration(target))));
    QCOMPARE(probed(target, "v:0", "stream=width,height"), QString("160,96"));
}

void TestClipExporter::encodedSplitKeepsEveryFrame_data() {
    QTest::addColumn<double>("split");
    // Splits land wherever the playhead was: on a frame's time, inside a frame, a hair off one.
    QTest::newRow("on a frame") << 2.5;
    QTest::newRow("inside a frame") << 2.52;
    QTest::newRow("just before a frame") << 2.549999;
    QTest::newRow("just after a frame") << 2.550001;
    QTest::newRow("a third of the way") << 1.0 / 3 + 2;
}

// A video split once and encoded shows as many frames as the whole video at the render rate:
// no piece loses its last frame to the rounding of its length.
void TestClipExporter::encodedSplitKeepsEveryFrame() {
    QFETCH(double, split);
    const QString target = m_dir.filePath(QString("split-%1.mp4").arg(QTest::currentDataTag()));
    const EditState edit{{piece(0, split), piece(split, 4)}, {}};
    const Status rendered = ClipExporter::render(longGroups(), edit, target);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QCOMPARE(videoCodec(target), QString("h264"));
    QCOMPARE(videoPackets(target), 4 * 30);
}

// QuickTime holds VP9 only in its MPEG-4 form, so the copy fails and the edit is encoded instead.
void TestClipExporter::copyTheContainerRefusesIsEncoded() {
    const QString video = m_dir.filePath("vp9.mp4");
    fixtures::writeWithFfmpeg(
        {{video,
          {"-f", "lavfi", "-i", "color=black:s=160x96:r=30:d=2,geq=lum='16+3*N':cb=128:cr=128",
           "-f", "lavfi", "-i", "sine=d=2", "-c:v", "libvpx-vp9", "-g", "15", "-c:a", "aac"}}});
    const QString target = m_dir.filePath("vp9-edit.mov");
    const Status rendered = ClipExporter::render(video, EditState{{piece(0.5, 1.5)}, {}}, target);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QCOMPARE(videoCodec(target), QString("h264"));
    QVERIFY(hasSound(target));
    QVERIFY(std::abs(firstFrame(target) - 15) <= 1);
    QVERIFY(temporaries(m_dir.path()).isEmpty());
    // A quick clip has no such way out.
    const Status cut = ClipExporter::cut(video, {0.5, 1}, m_dir.filePath("vp9-clip.mov"), false);
    QVERIFY(!cut);
    const ClipExporter::Failure unsupported{ClipExporter::Failure::Kind::unsupported, {}};
    QCOMPARE(cut.error().message(), unsupported.message());
}

// A picture stored on its side with a turn to show comes out as ffmpeg itself turns it.
void TestClipExporter::turnedPictureIsUprightLikeFfmpegShowsIt() {
    const QString stored = m_dir.filePath("stored.mp4"), turned = m_dir.filePath("turned.mp4");
    fixtures::writeWithFfmpeg({{stored,
                                {"-f", "lavfi", "-i", "testsrc2=s=160x96:r=30:d=1", "-c:v",
                                 "libx264", "-pix_fmt", "yuv420p"}}});
    fixtures::writeWithFfmpeg(
        {{turned, {"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90"}}});
    const QString target = m_dir.filePath("upright.mp4");
    // The other piece forces an encode; the turned one comes first, so it sets the frame.
    const EditState edit{
        {piece(0, 0.5), piece(0, 0.5, fixtures::sharedMedia("counting-silent.mp4"))}, {}};
    QVERIFY(ClipExporter::render(turned, edit, target).ok());
    QCOMPARE(probed(target, "v:0", "stream=width,height"), QString("96,160"));
    const QStringList grab{"-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"};
    const QByteArray ours = run("ffmpeg", QStringList{"-v", "error", "-i", target} + grab);
    const QByteArray theirs = run("ffmpeg", QStringList{"-v", "error", "-i", turned} + grab);
    QCOMPARE(ours.size(), 96 * 160);
    QCOMPARE(theirs.size(), ours.size());
    double difference = 0;
    for (qsizetype i = 0; i < ours.size(); ++i)
        difference += std::abs(int(uchar(ours[i])) - int(uchar(theirs[i])));
    QVERIFY2(difference / ours.size() < 8, qPrintable(QString::number(difference / ours.size())));
}

namespace {

// The codecs of the written video, each with the encoders that make a source of it.
struct CodecRow {
    const char* name;
    QString extension;
    QStringList encoding;
    QString codecs;
};

QList<CodecRow> codecRows() {
    // Without frames decoded out of order, so that pieces on keyframes copy.
    const QStringList hevc{"-c:v", "libx265",      "-tag:v",
                           "hvc1", "-x265-params", "bframes=0:log-level=error"};
    return {
        {"H.264 with AAC", "mp4", {"-c:v", "libx264", "-c:a", "aac"}, "h264 aac"},
        {"HEVC with AAC", "mp4", hevc + QStringList{"-c:a", "aac"}, "hevc aac"},
        {"HEVC 10-bit with AAC", "mp4",
         hevc + QStringList{"-pix_fmt", "yuv420p10le", "-c:a", "aac"}, "hevc aac"},
        {"VP9 with Opus", "mp4", {"-c:v", "libvpx-vp9", "-c:a", "libopus"}, "vp9 opus"},
        {"VP9 10-bit with Opus",
         "mp4",
         {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p10le", "-c:a", "libopus"},
         "vp9 opus"},
        {"AV1 with Opus",
         "mp4",
         {"-c:v", "libaom-av1", "-cpu-used", "8", "-c:a", "libopus"},
         "av1 opus"},
        {"AV1 of SVT with AAC",
         "mp4",
         {"-c:v", "libsvtav1", "-preset", "12", "-crf", "20", "-c:a", "aac"},
         "av1 aac"},
        {"Motion JPEG with PCM",
         "mov",
         {"-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le"},
         "mjpeg pcm_s16le"},
        {"MPEG-4 with MP3",
         "mp4",
         {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "libmp3lame"},
         "mpeg4 mp3"},
    };
}

void addCodecColumns() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("encoding");
    QTest::addColumn<QString>("codecs");
}

QString codecsOf(const QString& path) {
    return probed(path, {}, "stream=codec_name").simplified();
}

} // namespace

QString TestClipExporter::codecSource() {
    QFETCH(QString, source);
    QFETCH(QString, extension);
    QFETCH(QStringList, encoding);
    for (qsizetype i = 0; i + 1 < encoding.size(); ++i) {
        if (encoding[i].startsWith("-c:") && !encodes(encoding[i + 1]))
            return {};
    }
    const QString video = m_dir.filePath(QString("%1.%2").arg(source, extension));
    if (!QFile::exists(video))
        fixtures::writeWithFfmpeg(
            {{video,
              QStringList{"-f", "lavfi", "-i",
                          "color=black:s=160x96:r=30:d=2,geq=lum='16+3*N':cb=128:cr=128", "-f",
                          "lavfi", "-i", "sine=d=2", "-g", "15", "-pix_fmt", "yuv420p"} +
                  encoding + QStringList{"-t", "2"}}});
    return video;
}

// A piece that asks for more of its file than the file holds: the picture holds its last frame
// and the sound is silent to the timeline's end, and the edit is saved as that.
void TestClipExporter::editOfAPiecePastItsFilesEndIsSaved() {
    QTemporaryDir out;
    const QString target = out.filePath("edit.mp4");
    const EditState edit{{piece(0, 1), piece(1.5, 3, fixtures::sharedMedia("counting.mp4"))}, {}};
    const Status rendered =
        ClipExporter::render(fixtures::sharedMedia("counting-hevc.mp4"), edit, target);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QCOMPARE(videoFrames(target), 75);
    QVERIFY2(std::abs(duration(target) - 2.5) < 0.05,
             qPrintable(QString::number(duration(target))));
}

void TestClipExporter::encodedEditShowsEachFlashWithItsBeep_data() {
    QTest::addColumn<bool>("turned");
    QTest::newRow("pieces of two rates") << false;
    QTest::newRow("a turned file among them") << true;
}

// Pieces of files at 30 and 25 frames a second that start between the render's frames: each
// render frame shows the frame its source shows at that moment, so each flash comes on the first
// render frame from its beep on, as the sound is heard sample after sample.
void TestClipExporter::encodedEditShowsEachFlashWithItsBeep() {
    QFETCH(bool, turned);
    const QString thirty = flashesAndBeeps(30, false), quarter = flashesAndBeeps(25, turned);
    const EditState edit{{piece(0.2, 1.767), piece(1.057, 2.526, quarter), piece(3.18, 4.832),
                          piece(2.093, 3.521, quarter)},
                         {}};
    const QString target = m_dir.filePath(QString("beeps-%1.mp4").arg(QTest::currentDataTag()));
    const Status rendered = ClipExporter::render(thirty, edit, target);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QCOMPARE(videoCodec(target), QString("h264"));
    // A flash fills the frame, or a third of it where the picture stands turned in it.
    const auto flashing = [](const std::pair<double, int>& frame) { return frame.second > 25; };
    const QList<std::pair<double, int>> frames = shownFrames(target);
    int flashes = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!flashing(frames[i]) || (i > 0 && flashing(frames[i - 1])))
            continue;
        ++flashes;
        const double flash = frames[i].first;
        const std::optional<double> beep = beepFrom(target, flash - 0.1);
        QVERIFY(beep);
        // A frame starting a millisecond after the beep counts as on it, and the beep is heard
        // from the first loud sample, a fraction of a millisecond in.
        const double due = std::ceil((*beep - 0.002) * frameRate) / frameRate;
        QVERIFY2(std::abs(flash - due) < 0.001,
                 qPrintable(QString("the flash at %1 s, the beep at %2 s, the first frame after "
                                    "it at %3 s")
                                .arg(flash)
                                .arg(*beep)
                                .arg(due)));
    }
    QCOMPARE(flashes, 4);
}

// The writers word every failed write as a clip's; an edit's and a still movie's say what they
// were, with the same reason. Other errors already name what went wrong.
void TestClipExporter::aFailedWriteIsToldAsWhatWasMade() {
    using Made = ClipExporter::Failure::Made;
    QTemporaryDir out;
    const Status empty = ClipExporter::render(fixtures::sharedMedia("counting.mp4"),
                                              EditState{{}, {}}, out.filePath("edit.mp4"));
    QVERIFY(!empty);
    QCOMPARE(empty.error().message(), QString("The edited video couldn\u2019t be saved."));

    const QString reason = "\u201cedit.mp4\u201d was written but can\u2019t be read back.";
    const Error clipFailed =
        ClipExporter::Failure{ClipExporter::Failure::Kind::failed, reason}.error();
    const Error unsupported =
        ClipExporter::Failure{ClipExporter::Failure::Kind::unsupported, std::nullopt}.error();
    const Error endsEarly =
        Error::media("\u201cshort.mp4\u201d ends at 0:01, before the edit does.");
    // A message that only reads like a failed write is left as it is: the kind decides.
    const Error likeAFailure = Error::media(clipFailed.message());
    const Error exists = Error::fileExists("/videos/edit.mp4");
    const struct {
        Error error;
        Made made;
        QString told;
    } cases[] = {
        {clipFailed, Made::edit, "The edited video couldn\u2019t be saved. " + reason},
        {clipFailed, Made::stillMovie, "The photo\u2019s movie couldn\u2019t be made. " + reason},
        {clipFailed, Made::clip, clipFailed.message()},
        {ClipExporter::Failure{}.error(), Made::edit, "The edited video couldn\u2019t be saved."},
        {likeAFailure, Made::edit, likeAFailure.message()},
        {unsupported, Made::edit, unsupported.message()},
        {endsEarly, Made::edit, endsEarly.message()},
        {exists, Made::stillMovie, exists.message()},
    };
    for (const auto& row : cases) {
        const Status told = ClipExporter::told(row.error, row.made);
        QVERIFY(!told);
        QCOMPARE(told.error().message(), row.told);
        QCOMPARE(told.error().kind(), row.error.kind());
    }
    QVERIFY(ClipExporter::told(success(), Made::edit).ok());
}

void TestClipExporter::everyCodecIsWrittenWhole_data() {
    addCodecColumns();
    for (const CodecRow& row : codecRows())
        QTest::newRow(row.name) << row.name << row.extension << row.encoding << row.codecs;
}

// Each codec the program copies reaches the new file with all the container needs of it to be
// read: a quick clip and an edit of pieces on keyframes copy the streams, a precise clip encodes.
// The edit's second piece, from the file's start, follows the first one's end: MP3 frames borrow
// bits from those before them, so that piece would start with a burst, and MP3 is encoded.
void TestClipExporter::everyCodecIsWrittenWhole() {
    QFETCH(QString, extension);
    QFETCH(QString, codecs);
    const QString video = codecSource();
    if (video.isEmpty())
        QSKIP("the ffmpeg program lacks an encoder of this row");
    const QString name = QTest::currentDataTag();
    const QString quick = m_dir.filePath(name + " quick." + extension);
    Status written = ClipExporter::cut(video, {0.5, 1.5}, quick, false);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    QVERIFY(plays(quick));
    QCOMPARE(codecsOf(quick), codecs);
    QCOMPARE(firstFrame(quick), 15);
    QVERIFY2(std::abs(duration(quick) - 1) < 0.05, qPrintable(QString::number(duration(quick))));

    const QString precise = m_dir.filePath(name + " precise." + extension);
    written = ClipExporter::cut(video, {0.6, 1.6}, precise, true);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    QVERIFY(plays(precise));
    QCOMPARE(codecsOf(precise), QString("h264 aac"));
    QVERIFY(std::abs(firstFrame(precise) - 18) <= 1);

    const QString edit = m_dir.filePath(name + " edit." + extension);
    written = ClipExporter::render(video, EditState{{piece(1, 2), piece(0, 1)}, {}}, edit);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    QVERIFY(plays(edit));
    QCOMPARE(codecsOf(edit), codecs.endsWith(" mp3") ? QString("h264 aac") : codecs);
    QCOMPARE(firstFrame(edit), 30);
    QCOMPARE(frameAt(edit, 1 - 1 / frameRate / 4), 0);
    QVERIFY(temporaries(m_dir.path()).isEmpty());
}

void TestClipExporter::editKeepsEveryFrameOfItsTimeline_data() {
    addCodecColumns();
    QTest::addColumn<EditState>("edit");
    const QList<std::pair<QString, EditState>> edits{
        {"whole", EditState{{piece(0, 2)}, {}}},
        {"split on a keyframe", EditState{{piece(0, 1), piece(1, 2)}, {}}},
        {"split between keyframes", EditState{{piece(0, 0.7), piece(0.7, 2)}, {}}},
        // Keyframes every half second: the second piece starts a third of a frame after one.
        {"split inside a frame after a keyframe", EditState{{piece(0, 1.01), piece(1.01, 2)}, {}}},
        {"split halfway through a frame",
         EditState{{piece(0, 0.7 + 1 / 60.0), piece(0.7 + 1 / 60.0, 2)}, {}}},
        // Each piece's length in frames rounds down: 21.49 and 38.51.
        {"split just before halfway through a frame",
         EditState{{piece(0, 0.7163), piece(0.7163, 2)}, {}}},
        {"pieces swapped", EditState{{piece(0.5, 2), piece(0, 0.5)}, {}}},
    };
    for (const CodecRow& row : codecRows()) {
        for (const auto& [what, edit] : edits)
            QTest::addRow("%s, %s", row.name, qPrintable(what))
                << row.name << row.extension << row.encoding << row.codecs << edit;
    }
}

// The edit shows as many frames as its timeline plays at 30 a second, whether it is copied (the
// pieces start on keyframes) or encoded (a piece starts between them, or inside a frame).
void TestClipExporter::editKeepsEveryFrameOfItsTimeline() {
    QFETCH(QString, extension);
    QFETCH(EditState, edit);
    const QString video = codecSource();
    if (video.isEmpty())
        QSKIP("the ffmpeg program lacks an encoder of this row");
    const QString target = m_dir.filePath(QString("%1.%2").arg(QTest::currentDataTag(), extension));
    const Status written = ClipExporter::render(video, edit, target);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    QCOMPARE(videoFrames(target), 60);
}

void TestClipExporter::copiedEditsSoundFollowsOnAtEachJoin_data() {
    QTest::addColumn<double>("soundShort");
    QTest::addColumn<EditState>("edit");
    // As a phone's, the sound stops 70 ms before the picture: silence fills the rest of the piece.
    QTest::newRow("sound short of the picture")
        << 0.07 << EditState{{piece(2, 4), piece(0, 2)}, {}};
    QTest::newRow("that piece twice over")
        << 0.07 << EditState{{piece(2, 4), piece(2, 4), piece(0, 2)}, {}};
    // The first piece ends within a frame at 1.174 s, its picture at 1.15 s, its sound's last
    // packet at 1.184 s: the next piece's first packet lies wholly before there.
    QTest::newRow("a join within a frame") << 0.0 << EditState{{piece(0, 1.174), piece(2, 4)}, {}};
}

// A copied edit's sound plays as its timestamps say: each AAC packet of 1024 samples starts where
// the one before it ends, across every join, and every sample decodes.
void TestClipExporter::copiedEditsSoundFollowsOnAtEachJoin() {
    QFETCH(double, soundShort);
    QFETCH(EditState, edit);
    const QString target = m_dir.filePath(QString("%1.mp4").arg(QTest::currentDataTag()));
    const Status written = ClipExporter::render(longGroups(soundShort), edit, target);
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().message()));
    QCOMPARE(videoCodec(target), QString("hevc"));
    QVERIFY(plays(target));
    QCOMPARE(probed(target, "a:0", "stream=time_base"), QString("1/44100"));
    const QStringList times = probed(target, "a:0", "packet=pts").split('\n', Qt::SkipEmptyParts);
    QVERIFY(times.size() > 100);
    for (qsizetype i = 1; i < times.size(); ++i)
        QVERIFY2(
            times[i].toLongLong() - times[i - 1].toLongLong() == 1024,
            qPrintable(QString("packet %1 at %2 after %3").arg(i).arg(times[i], times[i - 1])));
}

// An H.264 picture in Matroska whose 46th frame has the 45th's time: a copy can't hold both, and
// leaving one out unseen would lose a frame, so the quick cut fails, saying why.
void TestClipExporter::quickCutOfFramesOutOfOrderIsRefused() {
    const QString video = m_dir.filePath("same-time.mkv");
    fixtures::writeWithFfmpeg(
        {{video, {"-f",   "lavfi",   "-i",       "testsrc2=s=64x48:r=30:d=3",
                  "-f",   "lavfi",   "-i",       "sine=d=3",
                  "-c:v", "libx264", "-bf",      "0",
                  "-g",   "30",      "-pix_fmt", "yuv420p",
                  "-c:a", "aac",     "-bsf:v",   "setts=ts='if(eq(N,45),PREV_INPTS,PTS)'"}}});
    const QString folder = m_dir.filePath("out-of-order");
    QVERIFY(QDir().mkpath(folder));
    const Status written = ClipExporter::cut(video, {0.5, 2.5}, folder + "/clip.mkv", false);
    const QString refused = ClipExporter::Failure{ClipExporter::Failure::Kind::failed,
                                                  "The video\u2019s frames are out of order."}
                                .message();
    QCOMPARE(written ? QString() : written.error().message(), refused);
    QVERIFY(fixtures::listNames(folder).isEmpty());
}

// Thirty-two writes of one source, quick and precise clips and copied and encoded edits, first
// one after another, then eight at a time, while strips of it are grabbed beside them: every one
// is saved, none told that its source can't be read, and no descriptor stays open after them.
void TestClipExporter::manyWritesOfOneSourceBackToBackAndAtOnce() {
    const auto descriptors = [] {
        return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    };
    const qsizetype open = descriptors();
    const QString video = fixtures::sharedMedia("counting.mp4");
    const QString other = fixtures::sharedMedia("clip.mp4");
    QTemporaryDir dir;
    constexpr int writes = 32;
    const auto write = [&](int i) -> Status {
        const QString target = dir.filePath(QString("write-%1.mp4").arg(i));
        const double from = (i % 4) * 0.4;
        switch (i % 4) {
        case 0:
            return ClipExporter::cut(video, {from, from + 0.5}, target, false);
        case 1:
            return ClipExporter::cut(video, {from, from + 0.5}, target, true);
        case 2:
            return ClipExporter::render(video, EditState{{piece(1.5, 2), piece(0, 0.5)}}, target);
        default:
            return ClipExporter::render(
                video, EditState{{piece(from, from + 0.5), piece(0, 0.5, other)}}, target);
        }
    };
    std::atomic<bool> writing = true;
    std::vector<std::jthread> strips;
    for (int i = 0; i < 3; ++i)
        strips.emplace_back([&] {
            while (writing) {
                Result<FrameGrabber> grabber =
                    FrameGrabber::open(video, FrameGrabber::Threads::one);
                for (double at = 0.05; grabber && at < 2 && writing; at += 0.25)
                    (void)grabber->frame(at, QSize(64, 64), 0.1);
            }
        });
    QStringList failures;
    for (int i = 0; i < writes / 2; ++i) {
        if (const Status written = write(i); !written)
            failures.append(QString("%1: %2").arg(i).arg(written.error().message()));
    }
    std::vector<Status> atOnce(writes / 2, success());
    {
        std::atomic<int> next = writes / 2;
        std::vector<std::jthread> workers;
        for (int w = 0; w < 8; ++w)
            workers.emplace_back([&] {
                for (int i; (i = next++) < writes;)
                    atOnce[size_t(i - writes / 2)] = write(i);
            });
    }
    writing = false;
    for (int i = writes / 2; i < writes; ++i) {
        if (const Status& written = atOnce[size_t(i - writes / 2)]; !written)
            failures.append(QString("%1: %2").arg(i).arg(written.error().message()));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), writes);
    strips.clear();
    QCOMPARE(descriptors(), open);
}

MORVANE_TEST_MAIN(TestClipExporter)
#include "test_clip_exporter.moc"
