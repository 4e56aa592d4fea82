// Clips and edits of camera- and phone-like clips, each made by its encoder at its defaults,
// written at seeded random ranges and read back the ways players read them: mpv (the program's own
// player) and ffmpeg show the same frames as the timeline, none hidden by an edit list, from the
// frame asked for, each stream as long as the source holds. Every frame carries its number in
// eight black or white columns, which survive any codec.
#include "support/fixtures.h"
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

// A source: how it is made, and what it holds.
struct Source {
    QString name;
    QString extension;
    // The picture's rate as a fraction, how long it lasts, and a filter after the numbering.
    QString rate;
    double picture = 4;
    QString pictureFilter;
    double sound = 4;
    double soundLate = 0;
    int sampleRate = 48000;
    QStringList codecs;
};

QList<Source> sources() {
    const QStringList x264{"-c:v", "libx264", "-c:a", "aac"};
    const QStringList x265{"-c:v",         "libx265",         "-tag:v", "hvc1",
                           "-x265-params", "log-level=error", "-c:a",   "aac"};
    const QString freeze = "select='lt(t,2.5)+not(mod(n,3))'";
    return {
        {"x264", "mp4", "30", 4, {}, 4, 0, 48000, x264},
        {"x265", "mp4", "30", 4, {}, 4, 0, 48000, x265},
        {"VP9 with Opus",
         "mp4",
         "30",
         4,
         {},
         4,
         0,
         48000,
         {"-c:v", "libvpx-vp9", "-c:a", "libopus"}},
        {"AV1 with Opus",
         "mp4",
         "30",
         4,
         {},
         4,
         0,
         48000,
         {"-c:v", "libaom-av1", "-cpu-used", "8", "-c:a", "libopus"}},
        {"MJPEG with PCM", "mov", "30", 4, {}, 4, 0, 48000, {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}},
        {"MPEG-4 with MP3",
         "mp4",
         "30",
         4,
         {},
         4,
         0,
         44100,
         {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {"25 fps", "mp4", "25", 4, {}, 4, 0, 48000, x264},
        {"29.97 fps", "mp4", "30000/1001", 4, {}, 4, 0, 48000, x264},
        {"60 fps", "mp4", "60", 4, {}, 4, 0, 48000, x264},
        {"variable rate with a freeze", "mp4", "30", 3.8, freeze, 4, 0, 48000,
         QStringList{"-vsync", "vfr"} + x264},
        {"picture shorter than sound", "mp4", "30", 2.5, {}, 4, 0, 48000, x264},
        {"sound shorter than picture", "mp4", "30", 4, {}, 2.5, 0, 48000, x264},
        {"44.1 kHz AAC", "mp4", "30", 4, {}, 4, 0, 44100, x264},
        {"Opus at 48 kHz", "mp4", "30", 4, {}, 4, 0, 48000, {"-c:v", "libx264", "-c:a", "libopus"}},
        {"sound that starts late", "mp4", "30", 4, {}, 4, 0.3, 48000, x264},
        {"turned a quarter",
         "mp4",
         "30",
         4,
         {},
         4,
         0,
         48000,
         x264 + QStringList{"-metadata:s:v:0", "rotate=90"}},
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
};

Seen seen(const QString& path, const QString& folder) {
    QDir images(folder);
    images.removeRecursively();
    images.mkpath(".");
    const QList<QByteArray> printed = runAll({
        {"ffmpeg",
         {"-v", "error", "-noautorotate", "-i", path, "-map", "0:v:0?", "-fps_mode", "passthrough",
          "-f", "rawvideo", "-pix_fmt", "gray", "-"}},
        {"ffprobe",
         {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
          "stream=nb_read_frames,codec_name", "-of", "csv=p=0", path}},
        {"mpv",
         {"--no-config", "--really-quiet", "--no-audio", "--video-rotate=no", "--vo=image",
          "--vo-image-format=png", "--vo-image-png-compression=0", "--vo-image-outdir=" + folder,
          path}},
        {"ffprobe", packetsOf(path, "v:0")},
        {"ffprobe", packetsOf(path, "a:0")},
    });
    Seen result;
    const QByteArray& gray = printed[0];
    for (qsizetype at = 0; at + width * height <= gray.size(); at += width * height)
        result.ffmpeg.append(
            numberOf(reinterpret_cast<const uchar*>(gray.constData() + at), width));
    const QStringList stream = QString::fromUtf8(printed[1]).trimmed().split(',');
    result.codec = stream.value(0);
    result.decoded = stream.value(1).toInt();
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

double startOf(const QList<Listed>& picture, const QList<Listed>& sound) {
    double start = 1e9;
    for (const QList<Listed>* packets : {&picture, &sound}) {
        for (const Listed& packet : *packets) {
            if (!packet.hidden)
                start = std::min(start, packet.start);
        }
    }
    return start == 1e9 ? 0 : std::max(start, 0.0);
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
    };
    void check(const QString& video, const Asked& asked, const QString& target);
    QString made(const Source& source);
    static QString codecOf(const QString& path);
    QList<Listed> framesIn(const TimeRange& stretch) const;
    double reach(const QList<TimeRange>& stretches, const QList<Listed>& packets) const;

    QTemporaryDir m_dir;
    QString m_rate;
    QString m_codec;
    QList<Listed> m_frames;
    QList<Listed> m_sound;
};

void TestWrittenTimeline::initTestCase() {
    QVERIFY(m_dir.isValid());
}

QString TestWrittenTimeline::made(const Source& source) {
    const QString path = m_dir.filePath(QString("%1.%2").arg(source.name, source.extension));
    QString picture =
        QString("color=black:s=%1x%2:r=%3:d=%4,"
                "geq=lum='if(mod(floor(N/pow(2,floor(X/16))),2),235,16)':cb=128:cr=128")
            .arg(width)
            .arg(height)
            .arg(source.rate)
            .arg(source.picture);
    if (!source.pictureFilter.isEmpty())
        picture += ',' + source.pictureFilter;
    QStringList arguments{"-f", "lavfi", "-i", picture};
    if (source.soundLate > 0)
        arguments += {"-itsoffset", QString::number(source.soundLate)};
    arguments +=
        {"-f",       "lavfi",
         "-i",       QString("sine=d=%1:sample_rate=%2").arg(source.sound).arg(source.sampleRate),
         "-pix_fmt", "yuv420p"};
    fixtures::writeWithFfmpeg({{path, arguments + source.codecs}});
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

// Twenty seeded ranges of each source for a quick clip, a precise clip and an edit of two or three
// pieces with one removed or moved.
void TestWrittenTimeline::everyWriteIsItsTimeline() {
    QFETCH(int, row);
    const Source source = sources()[row];
    for (qsizetype i = 0; i + 1 < source.codecs.size(); ++i) {
        if (source.codecs[i].startsWith("-c:") && !encodes(source.codecs[i + 1]))
            QSKIP(qPrintable("the ffmpeg program has no encoder " + source.codecs[i + 1]));
    }
    const QString video = made(source);
    m_frames = listedFrom(run("ffprobe", packetsOf(video, "v:0")));
    // A frame shows until the next, whatever length it stores.
    for (qsizetype i = 0; i + 1 < m_frames.size(); ++i)
        m_frames[i].end = m_frames[i + 1].start;
    m_sound = listedFrom(run("ffprobe", packetsOf(video, "a:0")));
    m_rate = source.rate;
    m_codec = codecOf(video);
    QVERIFY(!m_frames.isEmpty());
    const double length = std::max(source.picture, source.sound + source.soundLate);
    std::mt19937 random(20261225u + unsigned(row));
    const auto uniform = [&](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random);
    };
    for (int round = 0; round < 20; ++round) {
        const double start = uniform(0, length - 1);
        const TimeRange range{start, std::min(length, start + uniform(0.5, 2.5))};
        const QString tag = QString("%1 %2 %3").arg(source.name).arg(round);
        check(video, {"quick", {range}, std::nullopt},
              m_dir.filePath(tag.arg("quick." + source.extension)));
        if (QTest::currentTestFailed())
            return;
        check(video, {"precise", {range}, rateOf(source.rate)},
              m_dir.filePath(tag.arg("precise.mp4")));
        if (QTest::currentTestFailed())
            return;
        const double first = uniform(0.3, length / 2), second = uniform(first + 0.3, length - 0.3);
        QList<TimeRange> pieces{{0, first}, {first, second}, {second, length}};
        if (round % 2 == 0)
            pieces.removeAt(int(random() % 3));
        else
            std::swap(pieces[0], pieces[1 + int(random() % 2)]);
        check(video, {"edit", pieces, 30}, m_dir.filePath(tag.arg("edit." + source.extension)));
        if (QTest::currentTestFailed())
            return;
    }
}

QString TestWrittenTimeline::codecOf(const QString& path) {
    return QString::fromUtf8(
               run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                               "stream=codec_name", "-of", "csv=p=0", path}))
        .trimmed();
}

// The source's frames whose middles lie in the stretch.
QList<Listed> TestWrittenTimeline::framesIn(const TimeRange& stretch) const {
    QList<Listed> frames;
    for (const Listed& frame : m_frames) {
        const double middle = (frame.start + frame.end) / 2;
        if (middle >= stretch.start && middle < stretch.end)
            frames.append(frame);
    }
    return frames;
}

// Where a stream of the stretches written one after another ends: each before the last that
// holds some of it fills its length, and that one ends where the source's stream does within it.
double TestWrittenTimeline::reach(const QList<TimeRange>& stretches,
                                  const QList<Listed>& packets) const {
    const auto holds = [&](const TimeRange& stretch) {
        return std::ranges::any_of(packets, [&](const Listed& packet) {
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
    // A picture starts on the first frame shown in it, which may start before it.
    if (&packets == &m_frames && !framesIn(last).isEmpty())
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
    if (asked.kind == "quick") {
        // From the keyframe at or before the start.
        double keyframe = m_frames.first().start;
        for (const Listed& frame : m_frames) {
            if (frame.key && frame.start <= range.start + 0.001)
                keyframe = frame.start;
        }
        stretches.first().start = std::min(keyframe, range.start);
    }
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
    const bool copied =
        asked.kind == "quick" || (asked.kind == "edit" && codec == m_codec && codec != "h264");
    QList<Listed> timeline;
    for (const TimeRange& stretch : stretches)
        timeline += framesIn(stretch);
    const double picture = timeline.isEmpty() ? 0 : reach(stretches, m_frames);
    const double rate = copied ? 0 : asked.encodedRate.value_or(30);
    const int frames = copied ? int(timeline.size()) : int(std::lround(picture * rate));
    // A quick clip may end on the frames that those before its end need; an encode's pieces end
    // on its own frames, and its last frame may show once more.
    const int more = asked.kind == "quick" ? 4 : copied ? 1 : 2;
    const QString counts = QString("%1: ffmpeg shows %2, mpv %3, %4 decode, the timeline %5")
                               .arg(what)
                               .arg(shown.ffmpeg.size())
                               .arg(shown.mpv)
                               .arg(shown.decoded)
                               .arg(frames);
    QVERIFY2(std::abs(shown.mpv - int(shown.ffmpeg.size())) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(shown.decoded - int(shown.ffmpeg.size())) <= 1, qPrintable(counts));
    QVERIFY2(int(shown.ffmpeg.size()) >= frames - 1 && int(shown.ffmpeg.size()) <= frames + more,
             qPrintable(counts));
    if (timeline.isEmpty())
        return;
    // The first frame shown is the first of the timeline; an encode may round to its neighbour.
    const int first = int(std::lround(timeline.first().start * rateOf(m_rate)));
    const int slack = copied ? 0 : 1;
    const QString firsts = QString("%1: first frames %2 (ffmpeg), %3 (mpv), asked %4")
                               .arg(what)
                               .arg(shown.ffmpeg.value(0, -1))
                               .arg(shown.mpvFirst)
                               .arg(first);
    // A first piece without a picture is black.
    if (!framesIn(stretches.first()).isEmpty()) {
        QVERIFY2(std::abs(shown.ffmpeg.value(0, -1) - first) <= slack, qPrintable(firsts));
        QVERIFY2(shown.mpvFirst < 0 || std::abs(shown.mpvFirst - first) <= slack,
                 qPrintable(firsts));
    }

    const QList<Listed>&pictureOut = shown.picture, &soundOut = shown.sound;
    const double start = startOf(pictureOut, soundOut);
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
    if (asked.kind == "quick") {
        const qsizetype last = m_frames.indexOf(timeline.last());
        over += m_frames[std::min(last + more, m_frames.size() - 1)].end - timeline.last().end;
    }
    QVERIFY2(pictureGot >= picture - std::max(endFrame, 0.025) - 0.002 &&
                 pictureGot <= picture + over + 0.002,
             qPrintable(lengths));
    if (m_sound.isEmpty())
        return;
    // An encoded edit's soundtrack lasts the whole timeline.
    double sound = reach(stretches, m_sound);
    if (asked.kind == "edit" && !copied) {
        sound = 0;
        for (const TimeRange& stretch : stretches)
            sound += stretch.duration();
    }
    const double packet = m_sound.first().end - m_sound.first().start;
    const double soundGot = endOf(soundOut, start);
    QVERIFY2(std::abs(soundGot - sound) <= std::max(0.025, packet) + 0.002 ||
                 (asked.kind == "quick" && soundGot > sound && soundGot <= pictureGot + packet),
             qPrintable(QString("%1: %2 s of sound where the source holds %3 s")
                            .arg(what)
                            .arg(soundGot)
                            .arg(sound)));
}

MORVANE_TEST_MAIN(TestWrittenTimeline)
#include "test_written_timeline.moc"
