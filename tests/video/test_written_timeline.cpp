// Clips and edits of camera- and phone-like clips, each made by its encoder at its defaults,
// written at seeded random ranges and read back the ways players read them: mpv (the program's own
// player) and ffmpeg show the same frames as the timeline, none hidden by an edit list, from the
// frame asked for, each stream as long as the source holds (an encode's picture to its end, its
// last frame held). Every frame carries its number in eight black or white columns, which survive
// any codec.
#include "support/fixtures.h"
#include "support/heard_sound.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/clip_exporter.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int width = 128;
constexpr int height = 72;
// The rows from which a frame flashes.
constexpr int flashTop = height * 3 / 4;

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return process.readAllStandardOutput();
}

bool encodes(const QString& encoder) {
    static const QByteArray encoders = run("ffmpeg", {"-hide_banner", "-encoders"});
    return encoders.contains(' ' + encoder.toUtf8() + ' ');
}

enum class Written { unsaid, copied, encoded };

// A source: how it is made, and what it holds.
struct Source {
    QString name = {};
    QString extension = {};
    // The picture's rate as a fraction, how long it lasts, and a filter after the numbering.
    QString rate = {};
    double picture = 4;
    QString pictureFilter = {};
    double sound = 4;
    // A filter of the sound, after it is made.
    QString soundFilter = {};
    double soundLate = 0;
    int sampleRate = 48000;
    QStringList codecs = {};
    // Where the picture starts after the sound, as a camera's may.
    double pictureLate = 0;
    // Where both start, moved on by the muxer.
    double streamsLate = 0;
    // Trimmed by a copy from this time on, whose edit list hides the head of its first group.
    double trimmedFrom = 0;
    // How many seeded rounds of random ranges it is written at.
    int rounds = 20;
    // Ranges clipped quickly and precisely, and edits, besides the random ones.
    QList<TimeRange> clips = {};
    QList<QList<TimeRange>> edits = {};
    // Edits split on each keyframe after the first, the second block moved to the start.
    bool splitOnKeyframes = false;
    // How its own edits and those split on its keyframes are written: every row that has some
    // says, so that a copy that fails can't pass unseen as an encode.
    Written editsWritten = Written::unsaid;
};

QList<Source> sources() {
    const QStringList x264{"-c:v", "libx264", "-c:a", "aac"};
    const QStringList x265{"-c:v",         "libx265",         "-tag:v", "hvc1",
                           "-x265-params", "log-level=error", "-c:a",   "aac"};
    // x265 in groups of a second, open as it makes them.
    const QStringList shortGroups{"-c:v", "libx265",      "-tag:v",
                                  "hvc1", "-x265-params", "keyint=30:min-keyint=30:log-level=error",
                                  "-c:a", "aac"};
    const QStringList passthrough{"-fps_mode", "passthrough"};
    // As cameras and phones end their sound, a little before the picture, with a keyframe each
    // second whatever the picture shows: split on each, the end moved to the start, and that end
    // three times over.
    const auto soundShort = [](int milliseconds) {
        return Source{
            .name = QString("sound %1 ms short of the picture").arg(milliseconds),
            .extension = "mp4",
            .rate = "30",
            .picture = 12,
            .sound = 12 - milliseconds / 1000.0,
            .codecs = {"-c:v", "libx264", "-g", "30", "-sc_threshold", "0", "-c:a", "aac"},
            .rounds = 0,
            .edits = {{{6, 12}, {6, 12}, {6, 12}, {0, 6}}},
            .splitOnKeyframes = true,
            .editsWritten = Written::copied};
    };
    const QString freeze = "select='lt(t,2.5)+not(mod(n,3))'";
    // 30 a second with 4 ms of jitter and a frame missing after frame 600, on a 90 kHz clock
    // (the filters' own clock of a thirtieth would round the jitter away).
    const QString jitter =
        "settb=1/90000,setpts='(N/30+(random(0)-0.5)*0.008+if(gt(N,600),0.0333,0))/TB'";
    return {
        {.name = "x264", .extension = "mp4", .rate = "30", .codecs = x264},
        // Long enough for a keyframe after the first at the encoders' defaults.
        {.name = "x265",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 12,
         .codecs = x265,
         .rounds = 8},
        {.name = "VP9 with Opus",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 12,
         .codecs = {"-c:v", "libvpx-vp9", "-c:a", "libopus"},
         .rounds = 8},
        {.name = "AV1 with Opus",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 12,
         .codecs = {"-c:v", "libaom-av1", "-cpu-used", "8", "-c:a", "libopus"},
         .rounds = 8},
        {.name = "MJPEG with PCM",
         .extension = "mov",
         .rate = "30",
         .codecs = {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}},
        {.name = "MPEG-4 with MP3",
         .extension = "mp4",
         .rate = "30",
         .sampleRate = 44100,
         .codecs = {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {.name = "25 fps", .extension = "mp4", .rate = "25", .codecs = x264},
        {.name = "29.97 fps", .extension = "mp4", .rate = "30000/1001", .codecs = x264},
        {.name = "60 fps", .extension = "mp4", .rate = "60", .codecs = x264},
        {.name = "variable rate with a freeze",
         .extension = "mp4",
         .rate = "30",
         .picture = 3.8,
         .pictureFilter = freeze,
         .codecs = QStringList{"-vsync", "vfr"} + x264},
        {.name = "variable rate with jitter",
         .extension = "mp4",
         .rate = "30",
         .picture = 40,
         .pictureFilter = jitter,
         .sound = 40,
         .codecs = passthrough + QStringList{"-enc_time_base", "1/90000"} + x264,
         .rounds = 0,
         .splitOnKeyframes = true,
         .editsWritten = Written::copied},
        {.name = "picture shorter than sound",
         .extension = "mp4",
         .rate = "30",
         .picture = 2.5,
         .codecs = x264},
        // Cut wholly within the stretch of sound past the picture.
        {.name = "sound outlasting the picture",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 15,
         .codecs = x264,
         .rounds = 4,
         .clips = {{12.6, 13.3}},
         .edits = {{{12.6, 13.3}, {2, 4}}, {{2, 4}, {12.6, 13.3}}},
         .editsWritten = Written::encoded},
        {.name = "sound shorter than picture",
         .extension = "mp4",
         .rate = "30",
         .sound = 2.5,
         .codecs = x264},
        {.name = "44.1 kHz AAC",
         .extension = "mp4",
         .rate = "30",
         .sampleRate = 44100,
         .codecs = x264},
        {.name = "Opus at 48 kHz",
         .extension = "mp4",
         .rate = "30",
         .codecs = {"-c:v", "libx264", "-c:a", "libopus"}},
        {.name = "sound that starts late",
         .extension = "mp4",
         .rate = "30",
         .soundLate = 0.3,
         .codecs = x264},
        {.name = "picture 0.1 s after its sound",
         .extension = "mp4",
         .rate = "30",
         .sound = 4.1,
         .codecs = passthrough + x264,
         .pictureLate = 0.1,
         .clips = {{0, 2}},
         .edits = {{{0, 2}}},
         .editsWritten = Written::encoded},
        {.name = "picture 0.5 s after its sound",
         .extension = "mp4",
         .rate = "30",
         .picture = 10,
         .sound = 10.5,
         .codecs = passthrough + x264,
         .pictureLate = 0.5,
         .rounds = 8,
         .clips = {{0, 2}},
         .edits = {{{0, 3.1}}},
         .editsWritten = Written::encoded},
        // 15 s of x264 at its defaults, keyframes at 0 and 8.33 s, copied from 3.1 s on.
        {.name = "trimmed by a copy",
         .extension = "mp4",
         .rate = "30",
         .picture = 15,
         .sound = 15,
         .codecs = x264,
         .trimmedFrom = 3.1,
         .rounds = 8,
         .clips = {{0, 2}, {0, 6.4}},
         .edits = {{{0, 2}}, {{2, 8.9}, {0, 2}}},
         .editsWritten = Written::encoded},
        {.name = "turned a quarter",
         .extension = "mp4",
         .rate = "30",
         .codecs = x264 + QStringList{"-metadata:s:v:0", "rotate=90"}},
        // x265 in open groups of a second: the frames shown just before each keyframe are decoded
        // after it, from the group before. Each is cut and edited from such a frame.
        {.name = "HEVC with short groups",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 12,
         .codecs = shortGroups,
         .rounds = 2,
         .clips = {{5.954, 8.5}, {5.97, 8.5}},
         .edits = {{{5.954, 8.5}}, {{2, 4}, {8.954, 11.5}}},
         .editsWritten = Written::encoded},
        {.name = "turned HEVC with short groups",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 12,
         .codecs = shortGroups + QStringList{"-metadata:s:v:0", "rotate=90"},
         .rounds = 0,
         .edits = {{{8.954, 11.5}}},
         .editsWritten = Written::encoded},
        // Picture and sound both moved half a second on: the picture starts at 0.5 s, the sound
        // its priming before.
        {.name = "streams that both start late",
         .extension = "mp4",
         .rate = "30",
         .codecs = x264,
         .streamsLate = 0.5,
         .rounds = 8,
         .clips = {{0, 2}, {0.4, 1.7}, {0, 0.4}},
         // A piece wholly before the streams start shows black and is silent.
         .edits = {{{0, 2}, {3, 4.5}}, {{2.5, 4.5}, {0, 1}}, {{0, 0.468}}, {{1, 2}, {0, 0.468}}},
         .editsWritten = Written::encoded},
        // A screen recorder's 60 frames a second on a clock of 600, fewer while the screen
        // stands still (as at its end), without B-frames, the picture 0.23 s after the sound;
        // cut where the frames are sparse.
        {.name = "late-picture variable-rate 60 fps screen recording",
         .extension = "mp4",
         .rate = "60",
         .picture = 15,
         .pictureFilter = "select='lt(t,1.5)+between(t,4,6)+between(t,12,14.7)+not(mod(n,5))'",
         .sound = 15.233,
         .codecs =
             QStringList{"-fps_mode", "vfr", "-bf", "0", "-video_track_timescale", "600"} + x264,
         .pictureLate = 0.23,
         .rounds = 6,
         .edits = {{{0, 1.811}, {4.305, 15.233}}},
         .editsWritten = Written::encoded},
        soundShort(70),
        soundShort(100),
        soundShort(20),
        // An MP3 frame borrows bits from the frames before it, so a copy would start a piece from
        // within the file near mute after another: encoded. Opus, whose frames lean on the one
        // before less, is copied with its own silence where the piece before stops short.
        {.name = "MP3 at 64 kb/s in mono, 70 ms short of the picture",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 11.93,
         .codecs = {"-c:v", "libx264", "-g", "30", "-sc_threshold", "0", "-c:a", "libmp3lame",
                    "-b:a", "64k", "-ac", "1"},
         .rounds = 0,
         .edits = {{{6, 12}, {3, 6}}},
         .editsWritten = Written::encoded},
        {.name = "Opus 70 ms short of the picture",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 11.93,
         .codecs = {"-c:v", "libx264", "-g", "30", "-sc_threshold", "0", "-c:a", "libopus"},
         .rounds = 0,
         .edits = {{{6, 12}, {3, 6}}},
         .editsWritten = Written::copied},
        // As a file joined from parts by a copy holds it, where each part's sound stops short of
        // its picture: 85 ms without sound, the sound after it where its times put it.
        {.name = "a hole in the sound",
         .extension = "mp4",
         .rate = "30",
         .picture = 12,
         .sound = 12,
         .soundFilter = "aselect='not(between(t,5.5,5.58))'",
         .codecs = {"-c:v", "libx264", "-g", "30", "-sc_threshold", "0", "-c:a", "aac"},
         .rounds = 2,
         .clips = {{5, 7}, {0, 12}},
         .edits = {{{5, 7}}, {{5, 7}, {1, 2}}, {{1, 2}, {5, 7}}},
         .splitOnKeyframes = true,
         .editsWritten = Written::copied},
    };
}

double rateOf(const QString& rate) {
    const QStringList parts = rate.split('/');
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : rate.toDouble();
}

// One packet of a stream as ffprobe lists it.
struct Listed {
    double start = 0;
    double end = 0;
    bool key = false;
    bool hidden = false;
    // For a source's frame, the number it carries.
    int number = -1;

    bool operator==(const Listed&) const = default;
};

// The number a frame carries, from its gray bytes.
int numberOf(const uchar* gray, int stride) {
    int number = 0;
    const int row = height / 2;
    for (int bit = 0; bit < 8; ++bit) {
        int sum = 0;
        for (int x = bit * 16 + 4; x < bit * 16 + 12; ++x)
            sum += gray[row * stride + x];
        if (sum / 8 > 128)
            number |= 1 << bit;
    }
    return number;
}

// Runs the programs side by side and answers what each printed.
QList<QByteArray> runAll(const QList<std::pair<QString, QStringList>>& commands) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (const auto& [program, arguments] : commands) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(program, arguments);
    }
    QList<QByteArray> printed;
    for (const std::unique_ptr<QProcess>& process : running) {
        process->waitForFinished(120000);
        printed.append(process->readAllStandardOutput());
    }
    return printed;
}

QList<Listed> listedFrom(const QByteArray& printed) {
    QList<Listed> packets;
    for (const QString& line : QString::fromUtf8(printed).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        if (fields.size() < 3 || fields[0] == "N/A")
            continue;
        const double start = fields[0].toDouble();
        packets.append({start, start + fields[1].toDouble(), fields[2].contains('K'),
                        fields[2].contains('D')});
    }
    std::ranges::sort(packets, {}, &Listed::start);
    return packets;
}

QStringList packetsOf(const QString& path, const QString& stream) {
    return {"-v",   "error",         "-select_streams",
            stream, "-show_entries", "packet=pts_time,duration_time,flags",
            "-of",  "csv=p=0",       path};
}

// Whether the file's H.264 picture was encoded by the exporter, which x264's note in its first
// frame tells (the fastest motion search), and not copied from the fixture (at x264's defaults).
bool encodedHere(const QString& path) {
    const QByteArray first =
        run("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-bsf:v",
                       "h264_mp4toannexb", "-frames:v", "1", "-f", "h264", "-"});
    const qsizetype note = first.indexOf("x264 - core");
    return note >= 0 && first.indexOf(" subme=2 ", note) >= 0;
}

// What the players show of a file, and what it holds, all read at once.
struct Seen {
    // The frames ffmpeg shows, by their numbers.
    QList<int> ffmpeg;
    int mpv = 0;
    int mpvFirst = -1;
    // The frames that decode from every packet, hidden or not.
    int decoded = 0;
    QList<Listed> picture;
    QList<Listed> sound;
    QString codec;
    int width = 0;
    int height = 0;
    // Whether each frame ffmpeg shows flashes, and when ffprobe decodes each.
    QList<bool> flashes;
    QList<double> frameTimes;
    // The sound as mpv plays it.
    heard::Sound heard;
};

Seen seen(const QString& path, const QString& folder) {
    QDir images(folder);
    images.removeRecursively();
    images.mkpath(".");
    const QString wave = folder + "/heard.wav";
    const QList<QByteArray> printed = runAll({
        {"ffmpeg",
         {"-v", "error", "-noautorotate", "-i", path, "-map", "0:v:0?", "-fps_mode", "passthrough",
          "-f", "rawvideo", "-pix_fmt", "gray", "-"}},
        {"ffprobe",
         {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
          "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", path}},
        {"mpv",
         {"--no-config", "--really-quiet", "--no-audio", "--video-rotate=no", "--vo=image",
          "--vo-image-format=png", "--vo-image-png-compression=0", "--vo-image-outdir=" + folder,
          path}},
        {"ffprobe", packetsOf(path, "v:0")},
        {"ffprobe", packetsOf(path, "a:0")},
        {"ffprobe",
         {"-v", "error", "-select_streams", "v:0", "-show_entries",
          "frame=best_effort_timestamp_time", "-of", "csv=p=0", path}},
        heard::playing(path, wave),
        heard::starting(path),
    });
    Seen result;
    const QByteArray& gray = printed[0];
    for (qsizetype at = 0; at + width * height <= gray.size(); at += width * height) {
        const auto* frame = reinterpret_cast<const uchar*>(gray.constData() + at);
        result.ffmpeg.append(numberOf(frame, width));
        result.flashes.append(frame[(height - 4) * width + width / 2] > 128);
    }
    const QStringList stream = QString::fromUtf8(printed[1]).trimmed().split(',');
    result.codec = stream.value(0);
    result.width = stream.value(1).toInt();
    result.height = stream.value(2).toInt();
    result.decoded = stream.value(3).toInt();
    for (const QString& line : QString::fromUtf8(printed[5]).split('\n', Qt::SkipEmptyParts))
        result.frameTimes.append(line.trimmed().remove(',').toDouble());
    result.heard = heard::read(wave, printed[7]);
    const QStringList shown = images.entryList({"*.png"}, QDir::Files, QDir::Name);
    result.mpv = int(shown.size());
    if (!shown.isEmpty()) {
        const QImage first =
            QImage(images.filePath(shown.first())).convertToFormat(QImage::Format_Grayscale8);
        if (first.width() == width && first.height() == height)
            result.mpvFirst = numberOf(first.constBits(), int(first.bytesPerLine()));
    }
    result.picture = listedFrom(printed[3]);
    result.sound = listedFrom(printed[4]);
    return result;
}

// Where a stream of the written file stops showing, from where the file starts.
double endOf(const QList<Listed>& packets, double start) {
    double end = start;
    for (const Listed& packet : packets) {
        if (!packet.hidden)
            end = std::max(end, packet.end);
    }
    return end - start;
}

// Where the frames that flash start, as ffprobe times them.
QList<double> flashesOf(const Seen& shown) {
    QList<double> flashes;
    for (qsizetype i = 0; i < shown.flashes.size() && i < shown.frameTimes.size(); ++i) {
        if (shown.flashes[i])
            flashes.append(shown.frameTimes[i]);
    }
    return flashes;
}

Segment piece(double from, double to) {
    return Segment{std::nullopt, {from, to}};
}

} // namespace

class TestWrittenTimeline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWriteIsItsTimeline_data();
    void everyWriteIsItsTimeline();

private:
    // What one write should show: the frames of these stretches of the source, in order.
    struct Asked {
        QString kind;
        QList<TimeRange> stretches;
        // The frames of the source, or encoded at this rate.
        std::optional<double> encodedRate;
        // Whether it must be copied, never encoded.
        std::optional<bool> copied = std::nullopt;
    };
    void check(const QString& video, const Asked& asked, const QString& target);
    QString made(const Source& source);
    static QList<Listed> decodedFrames(const QString& video);
    static QString codecOf(const QString& path);
    QList<Listed> framesIn(const TimeRange& stretch) const;
    bool pastThePicture(const TimeRange& stretch) const;
    bool beforeThePicture(const TimeRange& stretch) const;
    void checkSync(const QString& what, const Seen& shown, double window) const;
    double reach(const QList<TimeRange>& stretches, const QList<Listed>& packets,
                 bool holdsLast = false) const;

    QTemporaryDir m_dir;
    QString m_rate;
    QString m_codec;
    QList<Listed> m_frames;
    QList<Listed> m_sound;
    // The farthest a beep is from its flash in the source as mpv plays it: a copy keeps its
    // frames and sound, and so their step.
    double m_ownStep = 0;
};

void TestWrittenTimeline::initTestCase() {
    QVERIFY(m_dir.isValid());
}

// Every frame carries its number in its upper three quarters; the frame that starts first in each
// second of the file from the first on flashes white in its lower quarter, while a beep of 0.1 s
// starts on the second in the sound, which is quiet in between.
QString TestWrittenTimeline::made(const Source& source) {
    const QString path = m_dir.filePath(QString("%1.%2").arg(source.name, source.extension));
    const QString late = QString::number(source.pictureLate);
    const QString flash =
        QString("gte(T+%1,1)*gt(floor(T+%1+1e-6),floor(T+%1-1/(%2)+1e-6))").arg(late, source.rate);
    QString picture = QString("color=black:s=%1x%2:r=%3:d=%4,"
                              "geq=lum='if(gte(Y,%5),if(%6,235,16),"
                              "if(mod(floor(N/pow(2,floor(X/16))),2),235,16))':cb=128:cr=128")
                          .arg(width)
                          .arg(height)
                          .arg(source.rate)
                          .arg(source.picture)
                          .arg(flashTop)
                          .arg(flash);
    if (!source.pictureFilter.isEmpty())
        picture += ',' + source.pictureFilter;
    QStringList arguments;
    if (source.pictureLate > 0)
        arguments += {"-itsoffset", late};
    arguments += {"-f", "lavfi", "-i", picture};
    if (source.soundLate > 0)
        arguments += {"-itsoffset", QString::number(source.soundLate)};
    const QString at = QString("(t+%1)").arg(source.soundLate);
    arguments += {"-f",
                  "lavfi",
                  "-i",
                  QString("aevalsrc='if(gte(%1,1)*lt(mod(%1,1),0.1),0.5*sin(2*PI*1000*t),"
                          "0.01*sin(2*PI*440*t))':s=%2:d=%3")
                      .arg(at)
                      .arg(source.sampleRate)
                      .arg(source.sound),
                  "-pix_fmt",
                  "yuv420p"};
    if (!source.soundFilter.isEmpty())
        arguments += {"-af", source.soundFilter};
    if (source.streamsLate > 0)
        arguments += {"-output_ts_offset", QString::number(source.streamsLate)};
    if (source.trimmedFrom <= 0) {
        fixtures::writeWithFfmpeg({{path, arguments + source.codecs}});
        return path;
    }
    const QString whole = m_dir.filePath(QString("%1 whole.%2").arg(source.name, source.extension));
    fixtures::writeWithFfmpeg({{whole, arguments + source.codecs}});
    fixtures::writeWithFfmpeg(
        {{path, {"-ss", QString::number(source.trimmedFrom), "-i", whole, "-c", "copy"}}});
    return path;
}

void TestWrittenTimeline::everyWriteIsItsTimeline_data() {
    QTest::addColumn<int>("row");
    // MORVANE_SHARD "i/n" keeps every n-th row from the i-th, so that runs can share the rows.
    const QStringList shard = qEnvironmentVariable("MORVANE_SHARD", "0/1").split('/');
    const int part = shard.value(0).toInt(), parts = std::max(1, shard.value(1).toInt());
    const QList<Source> all = sources();
    for (int i = part; i < all.size(); i += parts)
        QTest::newRow(qPrintable(all[i].name)) << i;
}

// Seeded ranges of each source for a quick clip, a precise clip and an edit of two or three
// pieces with one removed or moved, and the source's own clips and edits.
void TestWrittenTimeline::everyWriteIsItsTimeline() {
    QFETCH(int, row);
    const Source source = sources()[row];
    for (qsizetype i = 0; i + 1 < source.codecs.size(); ++i) {
        if (source.codecs[i].startsWith("-c:") && !encodes(source.codecs[i + 1]))
            QSKIP(qPrintable("the ffmpeg program has no encoder " + source.codecs[i + 1]));
    }
    const QString video = made(source);
    m_frames = decodedFrames(video);
    m_sound = listedFrom(run("ffprobe", packetsOf(video, "a:0")));
    m_rate = source.rate;
    m_codec = codecOf(video);
    QVERIFY(!m_frames.isEmpty());
    const Seen own = seen(video, m_dir.filePath("shown"));
    m_ownStep = heard::step(flashesOf(own), own.heard, 1).farthest;
    const double length =
        std::max(source.picture + source.pictureLate, source.sound + source.soundLate) -
        source.trimmedFrom + source.streamsLate;
    const auto clip = [&](const TimeRange& range, const QString& tag) {
        check(video, {"quick", {range}, std::nullopt},
              m_dir.filePath(tag.arg("quick." + source.extension)));
        if (!QTest::currentTestFailed())
            check(video, {"precise", {range}, rateOf(source.rate)},
                  m_dir.filePath(tag.arg("precise.mp4")));
    };
    QVERIFY2((source.edits.isEmpty() && !source.splitOnKeyframes) ==
                 (source.editsWritten == Written::unsaid),
             "a row with edits of its own says how they are written");
    // The row's own edits are written as it says; random ones either way.
    const auto edit = [&](const QList<TimeRange>& pieces, const QString& tag, bool own) {
        const std::optional<bool> copied =
            own ? std::optional(source.editsWritten == Written::copied) : std::nullopt;
        check(video, {"edit", pieces, 30, copied},
              m_dir.filePath(tag.arg("edit." + source.extension)));
    };
    for (const TimeRange& range : source.clips) {
        clip(range, QString("%1 clip %2 %3").arg(source.name).arg(source.clips.indexOf(range)));
        if (QTest::currentTestFailed())
            return;
    }
    for (const QList<TimeRange>& pieces : source.edits) {
        edit(pieces, QString("%1 edit %2 %3").arg(source.name).arg(source.edits.indexOf(pieces)),
             true);
        if (QTest::currentTestFailed())
            return;
    }
    if (source.splitOnKeyframes) {
        int split = 0;
        for (const Listed& key : m_frames) {
            if (!key.key || key.start <= 0)
                continue;
            edit({{key.start, length}, {0, key.start}},
                 QString("%1 moved %2 %3").arg(source.name).arg(split++), true);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(split > 0, "the source has a keyframe after its first");
    }
    std::mt19937 random(20261225u + unsigned(row));
    const auto uniform = [&](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random);
    };
    for (int round = 0; round < source.rounds; ++round) {
        const double start = uniform(0, length - 1);
        const TimeRange range{start, std::min(length, start + uniform(0.5, 2.5))};
        const QString tag = QString("%1 %2 %3").arg(source.name).arg(round);
        clip(range, tag);
        if (QTest::currentTestFailed())
            return;
        // No piece lies wholly before the streams start.
        const double first = uniform(0.3 + source.streamsLate, length / 2);
        const double second = uniform(first + 0.3, length - 0.3);
        QList<TimeRange> pieces{{0, first}, {first, second}, {second, length}};
        if (round % 2 == 0)
            pieces.removeAt(int(random() % 3));
        else
            std::swap(pieces[0], pieces[1 + int(random() % 2)]);
        edit(pieces, tag, false);
        if (QTest::currentTestFailed())
            return;
    }
}

// The frames that ffprobe decodes of the file, each shown until the next, with the numbers that
// ffmpeg reads on them.
QList<Listed> TestWrittenTimeline::decodedFrames(const QString& video) {
    const QList<QByteArray> printed =
        runAll({{"ffprobe",
                 {"-v", "error", "-select_streams", "v:0", "-show_entries",
                  "frame=best_effort_timestamp_time,pkt_duration_time", "-of", "csv=p=0", video}},
                {"ffmpeg",
                 {"-v", "error", "-noautorotate", "-i", video, "-map", "0:v:0", "-fps_mode",
                  "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"}}});
    QList<Listed> frames;
    for (const QString& line : QString::fromUtf8(printed[0]).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        if (fields.size() < 2 || fields[0] == "N/A")
            continue;
        const double start = fields[0].toDouble();
        const qsizetype at = frames.size() * width * height;
        const int number =
            at + width * height <= printed[1].size()
                ? numberOf(reinterpret_cast<const uchar*>(printed[1].constData() + at), width)
                : -1;
        frames.append({start, start + fields[1].toDouble(), false, false, number});
    }
    std::ranges::sort(frames, {}, &Listed::start);
    for (qsizetype i = 0; i + 1 < frames.size(); ++i)
        frames[i].end = frames[i + 1].start;
    // A copy starts on a packet marked as a keyframe, which a decoder may not mark (and mark
    // others, such as an open group's first picture).
    const QList<Listed> packets = listedFrom(run("ffprobe", packetsOf(video, "v:0")));
    for (Listed& frame : frames) {
        frame.key = std::ranges::any_of(packets, [&](const Listed& packet) {
            return packet.key && !packet.hidden && std::abs(packet.start - frame.start) < 1e-6;
        });
    }
    return frames;
}

QString TestWrittenTimeline::codecOf(const QString& path) {
    return QString::fromUtf8(
               run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                               "stream=codec_name", "-of", "csv=p=0", path}))
        .trimmed();
}

// The source's frames whose middles lie in the stretch; past the picture's end, its last frame,
// which a player shows there.
QList<Listed> TestWrittenTimeline::framesIn(const TimeRange& stretch) const {
    if (pastThePicture(stretch))
        return {m_frames.last()};
    QList<Listed> frames;
    for (const Listed& frame : m_frames) {
        const double middle = (frame.start + frame.end) / 2;
        if (middle >= stretch.start && middle < stretch.end)
            frames.append(frame);
    }
    return frames;
}

bool TestWrittenTimeline::pastThePicture(const TimeRange& stretch) const {
    return stretch.start >= (m_frames.last().start + m_frames.last().end) / 2;
}

bool TestWrittenTimeline::beforeThePicture(const TimeRange& stretch) const {
    return stretch.end <= (m_frames.first().start + m_frames.first().end) / 2;
}

// Where a stream of the stretches written one after another ends: each before the last that
// holds some of it fills its length, and that one ends where the source's stream does within it,
// or at its own end where its picture's last frame is held. An encode shows black for a stretch
// before the picture starts.
double TestWrittenTimeline::reach(const QList<TimeRange>& stretches, const QList<Listed>& packets,
                                  bool holdsLast) const {
    const bool picture = &packets == &m_frames;
    const auto holds = [&](const TimeRange& stretch) {
        return (picture && (pastThePicture(stretch) || (holdsLast && beforeThePicture(stretch)))) ||
               std::ranges::any_of(packets, [&](const Listed& packet) {
                   return packet.start < stretch.end && packet.end > stretch.start;
               });
    };
    // Stretches after the last that holds the stream add nothing to it.
    qsizetype count = stretches.size();
    while (count > 0 && !holds(stretches[count - 1]))
        --count;
    if (count == 0)
        return 0;
    double before = 0;
    for (qsizetype i = 0; i + 1 < count; ++i)
        before += stretches[i].duration();
    TimeRange last = stretches[count - 1];
    if (picture && (pastThePicture(last) || holdsLast))
        return before + last.duration();
    // A picture starts on the first frame shown in it, which may start before it.
    if (picture && !framesIn(last).isEmpty())
        last.start = std::min(last.start, framesIn(last).first().start);
    double end = last.start;
    for (const Listed& packet : packets) {
        if (packet.start < last.end && packet.end > last.start)
            end = std::max(end, std::min(packet.end, last.end));
    }
    return before + end - last.start;
}

void TestWrittenTimeline::check(const QString& video, const Asked& asked, const QString& target) {
    QList<TimeRange> stretches = asked.stretches;
    const TimeRange& range = stretches.first();
    // A quick clip is copied from the keyframe shown at or before its start, or from its start
    // where the picture starts later on a keyframe; it is encoded as a precise one where neither
    // is (a head that the source hides), past the picture's end, or before the picture starts.
    bool encodedClip = false;
    if (asked.kind == "quick") {
        std::optional<double> keyframe;
        for (const Listed& frame : m_frames) {
            if (frame.key && frame.start <= range.start + 0.001)
                keyframe = frame.start;
        }
        if (!keyframe && m_frames.first().key && m_frames.first().start > range.start)
            keyframe = range.start;
        encodedClip = !keyframe || pastThePicture(range) || beforeThePicture(range);
        if (!encodedClip)
            stretches.first().start = std::min(*keyframe, range.start);
    }
    const bool quick = asked.kind == "quick" && !encodedClip;
    const std::optional<double> encodedRate =
        encodedClip ? std::optional(rateOf(m_rate)) : asked.encodedRate;
    const QString what = QString("%1 of %2").arg(asked.kind).arg([&] {
        QStringList texts;
        for (const TimeRange& stretch : asked.stretches)
            texts.append(
                QString("%1–%2").arg(stretch.start, 0, 'f', 3).arg(stretch.end, 0, 'f', 3));
        return texts.join(", ");
    }());
    Status written = success();
    if (asked.kind == "edit") {
        EditState edit;
        for (const TimeRange& stretch : asked.stretches)
            edit.segments.append(piece(stretch.start, stretch.end));
        written = ClipExporter::render(video, edit, target);
    } else {
        written = ClipExporter::cut(video, range, target, asked.kind == "precise");
    }
    QVERIFY2(written.ok(),
             qPrintable(what + ": " + (written ? QString() : written.error().message())));

    const Seen shown = seen(target, m_dir.filePath("shown"));
    const QString codec = shown.codec;
    const bool copied = quick || (asked.kind == "edit" && codec == m_codec &&
                                  (codec != "h264" || !encodedHere(target)));
    QVERIFY2(!asked.copied || copied == *asked.copied,
             qPrintable(what + (copied ? ": copied, not encoded" : ": encoded, not copied")));
    QList<Listed> timeline;
    for (const TimeRange& stretch : stretches)
        timeline += framesIn(stretch);
    // An encode's picture goes no further than its timeline, though its first frame shown may
    // start before it, and holds its last frame to its end, as a player shows a picture that
    // stops before its sound.
    double length = 0;
    for (const TimeRange& stretch : stretches)
        length += stretch.duration();
    const double held = timeline.isEmpty() && copied ? 0 : reach(stretches, m_frames, !copied);
    const double picture = copied ? held : std::min(held, length);
    const double longest = copied ? picture : length;
    const double rate = copied ? 0 : encodedRate.value_or(30);
    const int frames = copied ? int(timeline.size()) : int(std::lround(picture * rate));
    const int most = copied ? frames : int(std::lround(longest * rate));
    // A quick clip may end on the frames that those before its end need; an encode's pieces end
    // on its own frames, and its last frame may show once more.
    const int more = quick ? 4 : copied ? 1 : 2;
    const QString counts = QString("%1: ffmpeg shows %2, mpv %3, %4 decode, the timeline %5")
                               .arg(what)
                               .arg(shown.ffmpeg.size())
                               .arg(shown.mpv)
                               .arg(shown.decoded)
                               .arg(frames);
    QVERIFY2(std::abs(shown.mpv - int(shown.ffmpeg.size())) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(shown.decoded - int(shown.ffmpeg.size())) <= 1, qPrintable(counts));
    QVERIFY2(int(shown.ffmpeg.size()) >= frames - 1 && int(shown.ffmpeg.size()) <= most + more,
             qPrintable(counts));
    if (timeline.isEmpty() && copied)
        return;
    // The first frame shown is the first of the timeline; an encode may round to its neighbour,
    // and starts black where the picture starts later.
    const bool startsBlack = !copied && m_frames.first().start - stretches.first().start >=
                                            (m_frames.first().end - m_frames.first().start) / 2;
    // An encoded edit's first frame is the one the source shows where the timeline starts, which
    // may start before it (a frame of a varying rate held on), as each of its frames shows what is
    // on screen at its own time; other writes' is the first whose middle lies in it.
    int first = startsBlack ? 0 : timeline.first().number;
    if (asked.kind == "edit" && !copied && !startsBlack && !pastThePicture(stretches.first())) {
        for (const Listed& frame : m_frames) {
            if (frame.start <= stretches.first().start + 0.001)
                first = frame.number;
        }
    }
    const int slack = copied || startsBlack ? 0 : 1;
    const auto near = [&](int number) {
        const int off = std::abs(number - first) % 256;
        return std::min(off, 256 - off) <= slack;
    };
    const QString firsts = QString("%1: first frames %2 (ffmpeg), %3 (mpv), asked %4")
                               .arg(what)
                               .arg(shown.ffmpeg.value(0, -1))
                               .arg(shown.mpvFirst)
                               .arg(first);
    // A first piece without a picture is black.
    if (!framesIn(stretches.first()).isEmpty()) {
        QVERIFY2(near(shown.ffmpeg.value(0, -1)), qPrintable(firsts));
        QVERIFY2(shown.mpvFirst >= 0,
                 qPrintable(
                     QString("%1: mpv shows no frame of %2×%3").arg(what).arg(width).arg(height)));
        QVERIFY2(near(shown.mpvFirst), qPrintable(firsts));
    }
    // A copied edit's last frame is the timeline's last, none past it. (A quick clip may end on
    // the frames that those before its end need; an encode shows what is on screen at each of its
    // own frames.)
    if (copied && !quick && !shown.ffmpeg.isEmpty()) {
        const int last = timeline.last().number;
        QVERIFY2(shown.ffmpeg.last() == last,
                 qPrintable(QString("%1: last frame %2 (ffmpeg), asked %3")
                                .arg(what)
                                .arg(shown.ffmpeg.last())
                                .arg(last)));
    }
    // A copy is heard within 20 ms of the source's own step, an encode within a frame of either
    // rate.
    checkSync(what, shown,
              copied ? m_ownStep + 0.02 : std::max(1 / rateOf(m_rate), 1 / rate) + 0.01);
    if (QTest::currentTestFailed())
        return;

    const QList<Listed>&pictureOut = shown.picture, &soundOut = shown.sound;
    // The timeline of an MPEG-4 or QuickTime file starts at 0, however late its streams do.
    const double start = 0;
    // An encode's frames fall on its own rate, each piece's end rounded to one of them, and the
    // last frame may show once more.
    const double endFrame = copied ? timeline.last().end - timeline.last().start : 2 / rate;
    const double pictureGot = endOf(pictureOut, start);
    const QString lengths = QString("%1: %2 s of picture where the source holds %3 s")
                                .arg(what)
                                .arg(pictureGot)
                                .arg(picture);
    // Past the end by a frame, or by the source's frames a quick clip may end on.
    double over = std::max(endFrame, 0.025);
    if (quick) {
        const qsizetype last = m_frames.indexOf(timeline.last());
        over += m_frames[std::min(last + more, m_frames.size() - 1)].end - timeline.last().end;
    }
    QVERIFY2(pictureGot >= picture - std::max(endFrame, 0.025) - 0.002 &&
                 pictureGot <= longest + over + 0.002,
             qPrintable(lengths));
    if (m_sound.isEmpty())
        return;
    // An encoded edit's soundtrack lasts the whole timeline, and so does an encoded clip's that
    // the source's sound holds nothing of, in silence.
    double sound = reach(stretches, m_sound);
    if (!copied && (asked.kind == "edit" || sound == 0))
        sound = length;
    const double packet = m_sound.first().end - m_sound.first().start;
    const double soundGot = endOf(soundOut, start);
    // A quick clip may take in sound to where its last frame ends, which a file that stores no
    // frame lengths counts as where that frame starts, and a sparse frame as where the next does.
    QVERIFY2(std::abs(soundGot - sound) <= std::max(0.025, packet) + 0.002 ||
                 (quick && soundGot > sound &&
                  soundGot <= pictureGot + packet + std::max(endFrame, 1 / rateOf(m_rate))),
             qPrintable(QString("%1: %2 s of sound where the source holds %3 s")
                            .arg(what)
                            .arg(soundGot)
                            .arg(sound)));
}

MORVANE_TEST_MAIN(TestWrittenTimeline)
#include "test_written_timeline.moc"

// Each flash the file shows is heard within the window as mpv plays the sound, wherever the
// sound around it is the source's own.
void TestWrittenTimeline::checkSync(const QString& what, const Seen& shown, double window) const {
    if (shown.width != width || shown.height != height || shown.sound.isEmpty())
        return;
    QVERIFY2(shown.frameTimes.size() == shown.flashes.size(),
             qPrintable(QString("%1: ffprobe times %2 frames, ffmpeg shows %3")
                            .arg(what)
                            .arg(shown.frameTimes.size())
                            .arg(shown.flashes.size())));
    const QStringList faults = heard::step(flashesOf(shown), shown.heard, window).faults;
    QVERIFY2(faults.isEmpty(), qPrintable(what + ": " + faults.join("; ")));
}
