#include "accessible_app.h"
#include "e2e_media.h"
#include "running_app.h"
#include "support/heard_sound.h"
#include "support/test_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(e2e::Clip)

// Edits of clips as cameras and phones make them, written by the real application under an X
// server and read back as players read them. With its head cut away, an x264 clip with sparse key
// frames is written as the kept frames only: ffprobe, ffmpeg and mpv count the same frames, and
// the application, playing the written file from its start, shows the kept piece's first frame
// first. A clip whose picture ends before its sound is saved with its sound as long as the source
// holds and its last frame held to the sound's end; one whose picture starts after its sound keeps
// it in place, and a clip of a file trimmed by a copy holds nothing of what the file hides.
namespace {

using e2e::effectTimeoutMs;

// Writing a whole edit may encode it, slowly on a loaded machine.
constexpr int writeTimeoutMs = 90000;
const QString refusedTitle = QStringLiteral("Couldn’t Complete the Action");

// The process's standard output, or nothing when it fails or takes longer than the write may.
QByteArray outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(writeTimeoutMs) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// "3.1 s", a block's name, as seconds.
double secondsIn(const QString& name) {
    return name.section(' ', 0, 0).toDouble();
}

// One packet of a stream as ffprobe lists it, in seconds.
struct Packet {
    double start = 0;
    double end = 0;
};

// The packets of the stream ("v:0", "a:0") that readers show, in the order they are shown; those
// marked to be discarded (a codec's priming) are left out.
QList<Packet> packetsOf(const QString& path, const QString& stream) {
    QList<Packet> packets;
    const QByteArray listed =
        outputOf("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                             "packet=pts_time,duration_time,flags", "-of", "csv=p=0", path});
    for (const QString& line : QString::fromUtf8(listed).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        if (fields.size() < 3 || fields[0] == "N/A" || fields[2].contains('D'))
            continue;
        const double start = fields[0].toDouble();
        packets.append({start, start + fields[1].toDouble()});
    }
    std::ranges::sort(packets, {}, &Packet::start);
    return packets;
}

// Where the packets stop showing, from the file's start.
double endOf(const QList<Packet>& packets) {
    double end = 0;
    for (const Packet& packet : packets)
        end = std::max(end, packet.end);
    return end;
}

// How long the last frame or packet shows: its own duration, or, with a variable rate, the time
// since the one before it, whichever is longer.
double lastDuration(const QList<Packet>& packets) {
    if (packets.isEmpty())
        return 0;
    const Packet& last = packets.last();
    const double gap = packets.size() > 1 ? last.start - packets[packets.size() - 2].start : 0;
    return std::max(last.end - last.start, gap);
}

// The frames of a file's picture as each reader shows them: counted, with the second of the first
// one, of a clip made with the luma rise.
struct Shown {
    int count = 0;
    double firstSecond = -1;
};

// What ffmpeg shows, every frame as it comes, edit lists applied: the grey of each frame's middle,
// at full range.
Shown shownByFfmpeg(const QString& path, double lumaPerSecond) {
    const QByteArray lumas = outputOf(
        "ffmpeg", {"-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
                   "crop=16:16,scale=1:1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    if (lumas.isEmpty())
        return {};
    return {int(lumas.size()), e2e::secondOfGrey(quint8(lumas[0]), lumaPerSecond)};
}

// The picture's second that ffmpeg shows at a time of the file, read from a frame's grey; -1 when
// it shows none.
double secondShownAt(const QString& path, double time, double lumaPerSecond) {
    const QByteArray grey = outputOf(
        "ffmpeg", {"-v", "error", "-ss", QString::number(time), "-i", path, "-frames:v", "1", "-vf",
                   "crop=16:16,scale=1:1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    return grey.isEmpty() ? -1.0 : e2e::secondOfGrey(quint8(grey[0]), lumaPerSecond);
}

// The frames that decode from every packet of the picture, as ffprobe counts them.
int decodedByFfprobe(const QString& path) {
    return outputOf("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames",
                                "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path})
        .trimmed()
        .toInt();
}

// What mpv, the application's own player, shows: each frame written as an image.
Shown shownByMpv(const QString& path, double lumaPerSecond) {
    QTemporaryDir images;
    outputOf("mpv",
             {"--no-config", "--really-quiet", "--no-audio", "--untimed", "--framedrop=no",
              "--vo=image", "--vo-image-format=png", "--vo-image-outdir=" + images.path(), path});
    const QStringList written = QDir(images.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
    if (written.isEmpty())
        return {};
    const QImage first = QImage(images.filePath(written.first()))
                             .convertToFormat(QImage::Format_Grayscale8)
                             .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {int(written.size()), e2e::secondOfGrey(qGray(first.pixel(0, 0)), lumaPerSecond)};
}

// Where the picture of the file flashes, each flash at the time of its frame.
QList<double> flashesIn(const QString& path) {
    const QByteArray lumas =
        outputOf("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough",
                            "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    const QStringList times =
        QString::fromUtf8(
            outputOf("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "frame=best_effort_timestamp_time", "-of", "csv=p=0", path}))
            .split('\n', Qt::SkipEmptyParts);
    QList<double> flashes;
    for (qsizetype i = 0; i < lumas.size() && i < times.size(); ++i) {
        if (quint8(lumas[i]) > 128)
            flashes.append(QString(times[i]).remove(',').toDouble());
    }
    return flashes;
}

// The application on a folder whose first item is a video, with its track editor.
class Editing {
public:
    explicit Editing(QProcess& app) : m_app(app), m_accessible(app.processId()) {}

    // Waits for the video of that name, opens its editor with Return and waits for its one block.
    bool open(const QString& name) {
        if (!QTest::qWaitFor(
                [&] {
                    return m_accessible.find({name, "animation"}).has_value();
                },
                e2e::launchTimeoutMs) ||
            !e2e::press(m_app.processId(), {"Return"}) ||
            !QTest::qWaitFor(
                [&] {
                    return (m_timeline = m_accessible.find({"Timeline", "list"})).has_value();
                },
                effectTimeoutMs))
            return false;
        return QTest::qWaitFor([&] { return blocks().size() == 1; }, effectTimeoutMs);
    }

    // The timeline's blocks by their names, which give their lengths.
    QStringList blocks() const { return m_accessible.childNames(*m_timeline, "list item"); }

    // Presses the ruler at the second of the one block, which puts the playhead there. The track
    // keeps 8 free at either end and the mute column's 38 at the right.
    bool playheadTo(double seconds) {
        const double length = secondsIn(blocks().value(0));
        const QRect editor = m_accessible.extents(*m_timeline);
        if (length <= 0 || editor.isEmpty())
            return false;
        const double pointsPerSecond = (editor.width() - 54) / length;
        e2e::clickAt(
            {editor.left() + 8 + int(std::lround(seconds * pointsPerSecond)), editor.top() + 9});
        return true;
    }

    // Splits the one block with C where the playhead is.
    bool split() {
        return e2e::press(m_app.processId(), {"c"}) &&
               QTest::qWaitFor([&] { return blocks().size() == 2; }, effectTimeoutMs);
    }

    bool splitAt(double seconds) { return playheadTo(seconds) && split(); }

    // Selects the block with a click and deletes it with the Delete key.
    bool deleteBlock(const QString& name) {
        const std::optional<e2e::AccessibleApp::Node> block =
            m_accessible.find({name, "list item"});
        if (!block)
            return false;
        const int before = int(blocks().size());
        e2e::clickAt(m_accessible.extents(*block).center());
        return e2e::press(m_app.processId(), {"Delete"}) &&
               QTest::qWaitFor([&] { return blocks().size() == before - 1; }, effectTimeoutMs);
    }

    // Writes the edit with Ctrl+Shift+E: the path of the video written into a folder of the
    // folder, once it is there. Empty when the application refused it with an alert, or wrote
    // nothing.
    QString exportInto(const QString& folder, const QString& name) {
        if (!e2e::press(m_app.processId(), {"ctrl+shift+e"}))
            return {};
        QString written;
        bool refused = false;
        const bool ended = QTest::qWaitFor(
            [&] {
                refused = !e2e::shownWindowTitled(m_app.processId(), refusedTitle).isEmpty();
                return refused || !(written = e2e::editedVideoIn(folder, name)).isEmpty();
            },
            writeTimeoutMs);
        return ended && !refused ? written : QString();
    }

    // Chooses the entry that many down the block's menu with the keyboard: Split, Duplicate,
    // Copy, Move to Start, Move to End, Detach Audio, then Save as Clip.
    bool choose(const QString& name, int down) {
        const std::optional<e2e::AccessibleApp::Node> block =
            m_accessible.find({name, "list item"});
        if (!block)
            return false;
        // The menu opens beside the pointer, below it or, near the screen's foot, above it.
        const QPoint pointer = m_accessible.extents(*block).center();
        const QList<QPoint> beside{pointer + QPoint(40, 10), pointer + QPoint(40, -10)};
        QList<double> before;
        for (const QPoint& spot : beside)
            before.append(e2e::greyAt(spot, 8));
        e2e::clickAt(pointer, 3);
        const auto opened = [&] {
            return std::abs(e2e::greyAt(beside[0], 8) - before[0]) > 20 ||
                   std::abs(e2e::greyAt(beside[1], 8) - before[1]) > 20;
        };
        if (!QTest::qWaitFor(opened, effectTimeoutMs))
            return false;
        for (int i = 0; i < down; ++i)
            e2e::xdotool({"key", "Down"});
        e2e::xdotool({"key", "Return"});
        return true;
    }

    // Moves the block to the start of the timeline from its menu.
    bool moveToStart(const QString& name) {
        return choose(name, 4) &&
               QTest::qWaitFor([&] { return blocks().value(0) == name; }, effectTimeoutMs);
    }

    // Saves the block as a clip from its menu: the path of the clip written into a folder of the
    // folder, once it is there.
    QString saveAsClip(const QString& name, const QString& folder) {
        if (!choose(name, 7))
            return {};
        QString written;
        const bool saved = QTest::qWaitFor(
            [&] {
                QDirIterator files(folder, {"*.mp4"}, QDir::Files, QDirIterator::Subdirectories);
                while (written.isEmpty() && files.hasNext()) {
                    const QString path = files.next();
                    if (QFileInfo(path).path() != folder)
                        written = path;
                }
                return !written.isEmpty();
            },
            writeTimeoutMs);
        return saved ? written : QString();
    }

private:
    QProcess& m_app;
    e2e::AccessibleApp m_accessible;
    std::optional<e2e::AccessibleApp::Node> m_timeline;
};

// The video of that name in the folder, opened in the application, split at the second, its first
// block saved as a clip: the clip's path (empty when none was saved) and the block's length.
std::pair<QString, double> firstBlockSaved(const QString& folder, const QString& name,
                                           double split) {
    QProcess app;
    if (e2e::launch(app, folder).isEmpty())
        return {};
    Editing editing(app);
    QString written;
    double kept = 0;
    if (editing.open(name) && editing.splitAt(split)) {
        const QString first = editing.blocks().value(0);
        kept = secondsIn(first);
        written = editing.saveAsClip(first, folder);
    }
    app.terminate();
    if (!app.waitForFinished(effectTimeoutMs))
        return {};
    return {written, kept};
}

// What ffmpeg and mpv show of a written clip made with the luma rise, and how many frames its
// packets decode to.
struct ReadBack {
    Shown ffmpeg;
    Shown mpv;
    int decoded = 0;

    ReadBack(const QString& path, double lumaPerSecond)
        : ffmpeg(shownByFfmpeg(path, lumaPerSecond)), mpv(shownByMpv(path, lumaPerSecond)),
          decoded(decodedByFfprobe(path)) {}

    // The counts, beside what the clip holds of the source.
    QString told(const QString& asked) const {
        return QStringLiteral("ffmpeg shows %1 from %2 s, mpv %3 from %4 s, ffprobe decodes %5, "
                              "of %6")
            .arg(ffmpeg.count)
            .arg(ffmpeg.firstSecond)
            .arg(mpv.count)
            .arg(mpv.firstSecond)
            .arg(decoded)
            .arg(asked);
    }
};

} // namespace

class TestE2EWrittenTimeline : public QObject {
    Q_OBJECT
private slots:
    void aCutAwayHeadNeverPlays();
    void thePictureLastsAsLongAsTheSound_data();
    void thePictureLastsAsLongAsTheSound();
    void aPictureAfterItsSoundKeepsItsPlace();
    void aClipOfATrimmedCopyHoldsNothingItHides();
    void piecesAfterSoundThatStopsShortPlayInStep();
    void aHoleInTheSoundIsHeardInStep();
    void aClipFromTheStartOfAFileThatStartsLateIsSaved();
};

// Ten seconds at 30 frames a second from x264 at its defaults, B-frames and key frames only at
// 0 s and 8.33 s, whose brightness tells the time. Its first 3.1 s are split off and deleted:
// the kept piece starts between two key frames.
void TestE2EWrittenTimeline::aCutAwayHeadNeverPlays() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const e2e::Clip clip{.seconds = 10,
                         .lumaPerSecond = 20,
                         .toneHz = 440,
                         .keyframeInterval = 0,
                         .outputArguments = {"-force_key_frames", "0,8.333"}};
    constexpr double cut = 3.1;
    constexpr int frameRate = 30;
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    QVERIFY(e2e::makeClip(trip + QStringLiteral("/h264.mp4"), clip));

    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    Editing editing(app);
    QVERIFY(editing.open(QStringLiteral("h264.mp4")));
    QVERIFY(editing.splitAt(cut));
    const QStringList halves = editing.blocks();
    // The playhead lands on the frame shown where the ruler was pressed.
    const double kept = secondsIn(halves[0]);
    QVERIFY2(std::abs(kept - cut) < 0.15, qPrintable(halves.join(", ")));
    QVERIFY(editing.deleteBlock(halves[0]));
    const QString written = editing.exportInto(trip, QStringLiteral("h264 (edited).mp4"));
    QVERIFY2(!written.isEmpty(), "the edit is saved");
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));

    // On disk it holds the kept frames only: what every packet decodes to is what ffmpeg shows
    // and what mpv shows, from the kept piece's first frame.
    const double expected = (clip.seconds - kept) * frameRate;
    const Shown ffmpeg = shownByFfmpeg(written, clip.lumaPerSecond);
    const Shown mpv = shownByMpv(written, clip.lumaPerSecond);
    const int decoded = decodedByFfprobe(written);
    const QString counts = QStringLiteral("ffmpeg shows %1 from %2 s, mpv %3 from %4 s, ffprobe "
                                          "decodes %5, of about %6")
                               .arg(ffmpeg.count)
                               .arg(ffmpeg.firstSecond)
                               .arg(mpv.count)
                               .arg(mpv.firstSecond)
                               .arg(decoded)
                               .arg(expected);
    QVERIFY2(std::abs(ffmpeg.count - expected) <= 0.15 * frameRate, qPrintable(counts));
    QVERIFY2(std::abs(mpv.count - ffmpeg.count) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(decoded - ffmpeg.count) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(ffmpeg.firstSecond - kept) < 0.2, qPrintable(counts));
    QVERIFY2(std::abs(mpv.firstSecond - kept) < 0.2, qPrintable(counts));

    // Opened in the application, the written video shows the kept piece's first frame, and played
    // from there it never shows the deleted head. A look at the screen takes a while, but the
    // head would last three seconds.
    QVERIFY(!e2e::launch(app, QFileInfo(written).path()).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    std::optional<e2e::AccessibleApp::Node> canvas;
    QTRY_VERIFY_WITH_TIMEOUT(
        (canvas = accessible.find({QFileInfo(written).fileName(), "animation"})).has_value(),
        e2e::launchTimeoutMs);
    const QRect area = accessible.extents(*canvas);
    const QPoint middle(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    const auto second = [&] { return e2e::secondShown(middle, clip.lumaPerSecond); };
    double shown = 0;
    QVERIFY2(
        QTest::qWaitFor([&] { return std::abs((shown = second()) - kept) < 0.2; }, effectTimeoutMs),
        qPrintable(QStringLiteral("%1 s shown at the start of %2 s").arg(shown).arg(kept)));
    QVERIFY(e2e::press(app.processId(), {"space"}));
    double earliest = shown;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     shown = second();
                     earliest = std::min(earliest, shown);
                     return shown > kept + 2;
                 },
                 effectTimeoutMs),
             qPrintable(QStringLiteral("%1 s shown while playing").arg(shown)));
    QVERIFY2(
        earliest > kept - 0.2,
        qPrintable(QStringLiteral("%1 s shown while playing from %2 s").arg(earliest).arg(kept)));
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

void TestE2EWrittenTimeline::thePictureLastsAsLongAsTheSound_data() {
    QTest::addColumn<e2e::Clip>("clip");
    QTest::addColumn<double>("split");
    // As a phone films: 30 frames a second, then every third, the picture stopping 0.2 s before
    // the sound. The split falls where the frames are sparse.
    QTest::newRow("variable frame rate")
        << e2e::Clip{.seconds = 9.8,
                     .lumaPerSecond = 20,
                     .toneHz = 440,
                     .toneSeconds = 10,
                     .keyframeInterval = 0,
                     .outputArguments = {"-vf", "select='lt(t,8)+not(mod(n,3))'", "-fps_mode",
                                         "vfr"}}
        << 8.45;
    // A picture of 5 s with 20 s of sound.
    QTest::newRow("sound outlasting the picture") << e2e::Clip{.seconds = 5,
                                                               .lumaPerSecond = 20,
                                                               .toneHz = 440,
                                                               .toneSeconds = 20,
                                                               .keyframeInterval = 0}
                                                  << 1.7;
}

// Split and written whole, the clip is saved, not refused, with its sound as long as the source
// holds (within 25 ms and a packet) and its picture as long as its sound, the source's last frame
// held to the end, so that ffmpeg and mpv show the same.
void TestE2EWrittenTimeline::thePictureLastsAsLongAsTheSound() {
    QFETCH(e2e::Clip, clip);
    QFETCH(double, split);
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    const QString video = trip + QStringLiteral("/phone.mp4");
    QVERIFY(e2e::makeClip(video, clip));
    const QList<Packet> sourcePicture = packetsOf(video, "v:0");
    const QList<Packet> sourceSound = packetsOf(video, "a:0");
    QVERIFY(!sourcePicture.isEmpty() && !sourceSound.isEmpty());

    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    Editing editing(app);
    QVERIFY(editing.open(QStringLiteral("phone.mp4")));
    QVERIFY(editing.splitAt(split));
    const QString written = editing.exportInto(trip, QStringLiteral("phone (edited).mp4"));
    QVERIFY2(!written.isEmpty(), "the edit is saved");
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));

    const QList<Packet> picture = packetsOf(written, "v:0");
    const QList<Packet> sound = packetsOf(written, "a:0");
    const Shown ffmpeg = shownByFfmpeg(written, clip.lumaPerSecond);
    const Shown mpv = shownByMpv(written, clip.lumaPerSecond);
    const double lastSecond = sourcePicture.last().start;
    const double shownLast = secondShownAt(written, endOf(sound) - 0.1, clip.lumaPerSecond);
    const QString lengths =
        QStringLiteral("%1 s of picture and %2 s of sound of %3 s and %4 s; ffmpeg shows %5 "
                       "frames, mpv %6, the last of %7 s where the source's last is of %8 s")
            .arg(endOf(picture))
            .arg(endOf(sound))
            .arg(endOf(sourcePicture))
            .arg(endOf(sourceSound))
            .arg(ffmpeg.count)
            .arg(mpv.count)
            .arg(shownLast)
            .arg(lastSecond);
    QVERIFY2(std::abs(endOf(sound) - endOf(sourceSound)) <= 0.025 + lastDuration(sourceSound),
             qPrintable(lengths));
    // The encode's frames fall at 30 a second, and its last frame may show once more.
    QVERIFY2(std::abs(endOf(picture) - endOf(sound)) <= 2 / 30.0 + 0.002, qPrintable(lengths));
    QVERIFY2(std::abs(ffmpeg.count - endOf(sound) * 30) <= 2, qPrintable(lengths));
    QVERIFY2(std::abs(mpv.count - ffmpeg.count) <= 1, qPrintable(lengths));
    QVERIFY2(std::abs(shownLast - lastSecond) < 0.1, qPrintable(lengths));
}

// A camera's clip whose picture starts 0.5 s after its sound, brightening by the second: its first
// 3.1 s split off and kept are saved, black until the picture starts, then in its place.
void TestE2EWrittenTimeline::aPictureAfterItsSoundKeepsItsPlace() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    constexpr double late = 0.5, cut = 3.1, lumaPerSecond = 20;
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    QVERIFY(QDir().mkpath(trip));
    QVERIFY(e2e::ffmpeg({"-itsoffset",
                         QString::number(late),
                         "-f",
                         "lavfi",
                         "-i",
                         "color=black:s=320x180:r=30:d=10,geq=lum='16+20*T':cb=128:cr=128",
                         "-f",
                         "lavfi",
                         "-i",
                         "sine=frequency=440:duration=10.5",
                         "-map",
                         "0:v",
                         "-map",
                         "1:a",
                         "-c:v",
                         "libx264",
                         "-pix_fmt",
                         "yuv420p",
                         "-c:a",
                         "aac",
                         "-fps_mode",
                         "passthrough",
                         trip + "/late.mp4"}));

    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    Editing editing(app);
    QVERIFY(editing.open(QStringLiteral("late.mp4")));
    QVERIFY(editing.splitAt(cut));
    const QStringList halves = editing.blocks();
    QVERIFY(editing.deleteBlock(halves[1]));
    const QString written = editing.exportInto(trip, QStringLiteral("late (edited).mp4"));
    QVERIFY2(!written.isEmpty(), "the edit is saved");
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));

    const double kept = secondsIn(halves[0]);
    const QList<Packet> picture = packetsOf(written, "v:0");
    const QList<Packet> sound = packetsOf(written, "a:0");
    const QString lengths = QStringLiteral("%1 s of picture and %2 s of sound, %3 s kept")
                                .arg(endOf(picture))
                                .arg(endOf(sound))
                                .arg(kept);
    QVERIFY2(std::abs(endOf(picture) - kept) < 0.1 && std::abs(endOf(sound) - kept) < 0.05,
             qPrintable(lengths));
    const auto secondAt = [&](double time) { return secondShownAt(written, time, lumaPerSecond); };
    for (const double time : {1.0, 2.5}) {
        const double second = secondAt(time);
        QVERIFY2(std::abs(second - (time - late)) < 0.1,
                 qPrintable(QStringLiteral("%1 s of the picture at %2 s").arg(second).arg(time)));
    }
    QVERIFY2(secondAt(0.2) < 0.05, "black before the picture starts");
}

// Fifteen seconds of x264 at its defaults, key frames at 0 and 8.33 s, trimmed by a copy from
// 3.1 s on: its edit list hides the head of the first group. Split at 2 s, its first block is
// saved as a clip of the two seconds shown, from the trimmed file's first frame shown.
void TestE2EWrittenTimeline::aClipOfATrimmedCopyHoldsNothingItHides() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    constexpr double trimmedAt = 3.1, split = 2, lumaPerSecond = 10;
    constexpr int frameRate = 30;
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    const QString whole = dir.filePath(QStringLiteral("whole.mp4"));
    QVERIFY(e2e::makeClip(
        whole,
        {.seconds = 15, .lumaPerSecond = lumaPerSecond, .toneHz = 440, .keyframeInterval = 0}));
    QVERIFY(QDir().mkpath(trip));
    QVERIFY(e2e::ffmpeg(
        {"-ss", QString::number(trimmedAt), "-i", whole, "-c", "copy", trip + "/trimmed.mp4"}));

    const auto [written, kept] = firstBlockSaved(trip, QStringLiteral("trimmed.mp4"), split);
    QVERIFY2(!written.isEmpty(), "the clip is saved");

    const ReadBack read(written, lumaPerSecond);
    const auto& [ffmpeg, mpv, decoded] = read;
    const QString counts = read.told(QStringLiteral("%1 s").arg(kept));
    QVERIFY2(std::abs(ffmpeg.count - kept * frameRate) <= 2, qPrintable(counts));
    QVERIFY2(std::abs(mpv.count - ffmpeg.count) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(decoded - ffmpeg.count) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(ffmpeg.firstSecond - trimmedAt) < 0.15, qPrintable(counts));
    QVERIFY2(std::abs(mpv.firstSecond - trimmedAt) < 0.15, qPrintable(counts));
    const QString lengths = QStringLiteral("%1 s of picture and %2 s of sound")
                                .arg(endOf(packetsOf(written, "v:0")))
                                .arg(endOf(packetsOf(written, "a:0")));
    QVERIFY2(std::abs(endOf(packetsOf(written, "a:0")) - kept) < 0.05, qPrintable(lengths));
}

// Twelve seconds from x264 with a keyframe each second, flashing white at each half second
// while a beep starts over a quiet tone, as a phone's, whose AAC sound stops 70 ms before its
// picture. Split on the keyframe at 5 s and its last seven seconds moved to the start, it is
// saved with every beep heard within 20 ms of its flash, as mpv plays its samples one after
// another: the hole the first piece's sound would leave before the second is filled to the
// nearest packet, though the second starts from the file's start, after its codec's priming.
void TestE2EWrittenTimeline::piecesAfterSoundThatStopsShortPlayInStep() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    QVERIFY(QDir().mkpath(trip));
    QVERIFY(e2e::ffmpeg(
        {"-f", "lavfi", "-i",
         "color=black:s=320x180:r=30:d=12,geq=lum='if(eq(mod(N,30),15),235,16)':cb=128:cr=128",
         "-f", "lavfi", "-i",
         "aevalsrc='if(lt(mod(t+0.5,1),0.1),0.5*sin(2*PI*1000*t),0.01*sin(2*PI*440*t))':"
         "s=48000:d=11.93",
         "-c:v", "libx264", "-g", "30", "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a", "aac",
         trip + "/phone.mp4"}));
    // The arrow keys move the playhead by 5 s: from the start on to the keyframe at 5 s.
    QSettings(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"),
              QSettings::IniFormat)
        .setValue(QStringLiteral("arrowSeekSeconds"), 5);

    QProcess app;
    QVERIFY(!e2e::launch(app, trip).isEmpty());
    Editing editing(app);
    QVERIFY(editing.open(QStringLiteral("phone.mp4")));
    QVERIFY(editing.playheadTo(1));
    QVERIFY(e2e::press(app.processId(), {"Left"}));
    QVERIFY(e2e::press(app.processId(), {"Right"}));
    QVERIFY(editing.split());
    QCOMPARE(editing.blocks(), QStringList({"5.0 s", "7.0 s"}));
    QVERIFY(editing.moveToStart(QStringLiteral("7.0 s")));
    const QString written = editing.exportInto(trip, QStringLiteral("phone (edited).mp4"));
    QVERIFY2(!written.isEmpty(), "the edit is saved");
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));

    const QList<double> flashes = flashesIn(written);
    QCOMPARE(flashes.size(), 12);
    const heard::Step step =
        heard::step(flashes, heard::of(written, dir.filePath(QStringLiteral("heard.wav"))), 0.02);
    QVERIFY2(step.heard >= 10, qPrintable(QString::number(step.heard)));
    QVERIFY2(step.faults.isEmpty(), qPrintable(step.faults.join("; ")));
}

// Twelve seconds flashing and beeping at each half second, as above, whose sound has a hole of
// 85 ms at 5.8 s, as a file joined from parts by a copy holds it where each part's sound stopped
// short of its picture: its times put the sound after it where it belongs, while its samples
// would bring it early. Split on the keyframe at 5 s, the block holding the hole saved as a
// precise clip, and moved to the start and exported, copied; split off a keyframe, exported,
// encoded: each is heard by mpv with every beep within 20 ms of its flash.
void TestE2EWrittenTimeline::aHoleInTheSoundIsHeardInStep() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString copied = dir.filePath(QStringLiteral("copied"));
    const QString encoded = dir.filePath(QStringLiteral("encoded"));
    QVERIFY(QDir().mkpath(copied) && QDir().mkpath(encoded));
    QVERIFY(e2e::ffmpeg(
        {"-f",
         "lavfi",
         "-i",
         "color=black:s=320x180:r=30:d=12,geq=lum='if(eq(mod(N,30),15),235,16)':cb=128:cr=128",
         "-f",
         "lavfi",
         "-i",
         "aevalsrc='if(lt(mod(t+0.5,1),0.1),0.5*sin(2*PI*1000*t),0.01*sin(2*PI*440*t))':"
         "s=48000:d=12",
         "-af",
         "aselect='not(between(t,5.8,5.88))'",
         "-c:v",
         "libx264",
         "-g",
         "30",
         "-sc_threshold",
         "0",
         "-pix_fmt",
         "yuv420p",
         "-c:a",
         "aac",
         copied + "/joined.mp4"}));
    QVERIFY(QFile::copy(copied + "/joined.mp4", encoded + "/joined.mp4"));
    QSettings settings(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("arrowSeekSeconds"), 5);
    settings.setValue(QStringLiteral("preciseClips"), true);
    settings.sync();
    // The tests after this one cut quick clips.
    const auto quickAgain = qScopeGuard([&] {
        settings.remove(QStringLiteral("preciseClips"));
        settings.sync();
    });

    const auto inStep = [&](const QString& written, int flashes) {
        QVERIFY2(!written.isEmpty(), "it is saved");
        const QList<double> shown = flashesIn(written);
        QCOMPARE(shown.size(), flashes);
        const heard::Step step =
            heard::step(shown, heard::of(written, dir.filePath(QStringLiteral("heard.wav"))), 0.02);
        QVERIFY2(step.heard >= flashes - 2, qPrintable(QString::number(step.heard)));
        QVERIFY2(step.faults.isEmpty(), qPrintable(step.faults.join("; ")));
    };
    QProcess app;
    QVERIFY(!e2e::launch(app, copied).isEmpty());
    Editing editing(app);
    QVERIFY(editing.open(QStringLiteral("joined.mp4")));
    QVERIFY(editing.playheadTo(1));
    QVERIFY(e2e::press(app.processId(), {"Left"}));
    QVERIFY(e2e::press(app.processId(), {"Right"}));
    QVERIFY(editing.split());
    QCOMPARE(editing.blocks(), QStringList({"5.0 s", "7.0 s"}));
    const QString clip = editing.saveAsClip(QStringLiteral("7.0 s"), copied);
    QVERIFY2(!clip.isEmpty(), "the precise clip is saved");
    QVERIFY(editing.moveToStart(QStringLiteral("7.0 s")));
    const QString edit = editing.exportInto(copied, QStringLiteral("joined (edited).mp4"));
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
    inStep(clip, 7);
    inStep(edit, 12);

    QProcess again;
    QVERIFY(!e2e::launch(again, encoded).isEmpty());
    Editing offKeyframes(again);
    QVERIFY(offKeyframes.open(QStringLiteral("joined.mp4")));
    QVERIFY(offKeyframes.splitAt(5.3));
    const QString later = offKeyframes.blocks().value(1);
    QVERIFY(offKeyframes.moveToStart(later));
    const QString encodedEdit =
        offKeyframes.exportInto(encoded, QStringLiteral("joined (edited).mp4"));
    again.terminate();
    QVERIFY(again.waitForFinished(effectTimeoutMs));
    inStep(encodedEdit, 12);
}

// Ten seconds whose picture and sound the muxer moved half a second on, the picture from 0.5 s,
// the sound its priming before: its first 2 s, split off and saved as a clip, are saved, the
// picture in its place half a second in, from its first frame, as every reader shows it.
void TestE2EWrittenTimeline::aClipFromTheStartOfAFileThatStartsLateIsSaved() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    constexpr double late = 0.5, split = 2, lumaPerSecond = 20;
    QTemporaryDir dir;
    const QString trip = dir.filePath(QStringLiteral("trip"));
    QVERIFY(e2e::makeClip(trip + QStringLiteral("/late.mp4"),
                          {.seconds = 10,
                           .lumaPerSecond = lumaPerSecond,
                           .toneHz = 440,
                           .keyframeInterval = 0,
                           .outputArguments = {"-output_ts_offset", QString::number(late)}}));

    const auto [written, kept] = firstBlockSaved(trip, QStringLiteral("late.mp4"), split);
    QVERIFY2(!written.isEmpty(), "the clip is saved");

    const ReadBack read(written, lumaPerSecond);
    const auto& [ffmpeg, mpv, decoded] = read;
    const QString counts = read.told(QStringLiteral("%1 s from %2 s").arg(kept).arg(late));
    // The frames up to the split, 30 a second, and a few past it that those before it are
    // decoded from.
    const double frames = (kept - late) * 30;
    QVERIFY2(ffmpeg.count >= frames - 2 && ffmpeg.count <= frames + 5, qPrintable(counts));
    QVERIFY2(std::abs(mpv.count - ffmpeg.count) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(decoded - ffmpeg.count) <= 1, qPrintable(counts));
    QVERIFY2(std::abs(ffmpeg.firstSecond) < 0.1, qPrintable(counts));
    QVERIFY2(std::abs(mpv.firstSecond) < 0.1, qPrintable(counts));
    const QList<Packet> picture = packetsOf(written, "v:0");
    QVERIFY(!picture.isEmpty());
    QVERIFY2(std::abs(picture.first().start - late) < 0.05,
             qPrintable(QStringLiteral("the picture starts at %1 s").arg(picture.first().start)));
}

MORVANE_TEST_MAIN(TestE2EWrittenTimeline)
#include "test_e2e_written_timeline.moc"
