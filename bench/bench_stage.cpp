// The picture of a 1080p and a 4K H.264 clip on screen, beside the mpv program drawing the same
// clips in its own 1280 × 720 window with the same kind of renderer (--vo=gpu --gpu-sw: Mesa's
// software OpenGL, as under Xvfb), the two windows side by side; for playback also beside mpv's
// plain X11 output (--vo=x11), which draws without OpenGL, and with each of our renderers forced
// (OpenGL read back, mpv's software renderer) beside the one this machine gets.
//
// - Open to first frame: each clip has a square of its own colour in the middle of every frame,
//   and the clips take turns, so the time runs from asking for the next clip until the screen's
//   pixel in the middle of the window has that clip's colour: the new file's frame as painted,
//   not a redraw of the old one. Both sides are running players told to open the next file (mpv
//   over its IPC socket), so neither side's start is counted. Alternating rounds.
// - Playing 20 s: frames drawn per second (ours: the images painted; mpv: the frames its output
//   showed, those it played less those it dropped), frames dropped, the processor time of each
//   process with all its threads and of the X server, and the peak resident memory.
//
// Each size plays in a process of its own. Needs an X server with a screen of at least 2600 × 720
// (scripts/run-bench makes one when there is no display).
#include "media/mpv_client.h"
#include "media/mpv_frames.h"
#include "media/mpv_player.h"
#include "mpv_program.h"
#include "rounds.h"
#include "support/media_fixtures.h"
#include "ui/editor/video_surface.h"
#include "wait_for.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <mpv/client.h>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int rounds = 6;
constexpr int timeoutMs = 60000;
constexpr int playMs = 20000;
constexpr QSize windowSize(1280, 720);
constexpr QPoint ourPlace(0, 0);
constexpr QPoint mpvPlace(1300, 0);
constexpr QSize screenNeeded(2600, 720);

struct Clip {
    QString path;
    QRgb colour;
};

QList<Clip> makeClips(const QTemporaryDir& dir, const QString& size) {
    QList<Clip> clips;
    QList<fixtures::FfmpegOutput> outputs;
    for (const auto& [name, colour] :
         {std::pair{"red", qRgb(255, 0, 0)}, {"blue", qRgb(0, 0, 255)}}) {
        const QString path = dir.filePath(QString("%1-%2.mp4").arg(size, name));
        const QString square =
            QString("drawbox=x=iw/2-ih/8:y=ih/2-ih/8:w=ih/4:h=ih/4:color=%1:t=fill").arg(name);
        outputs.append(
            {path,
             {"-f", "lavfi", "-i", "testsrc2=s=" + size + ":r=30:d=24", "-vf", square, "-c:v",
              "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "60"}});
        clips.append({path, colour});
    }
    fixtures::writeWithFfmpeg(outputs);
    return clips;
}

// The screen's pixel in the middle of the window placed there.
QRgb middle(QPoint place) {
    const QPoint at = place + QPoint(windowSize.width() / 2, windowSize.height() / 2);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), 1, 1)
        .toImage()
        .pixel(0, 0);
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
           std::abs(qBlue(a) - qBlue(b)) < 48;
}

// The milliseconds from ask() until the window at place shows the clip's colour.
template <class Ask> double untilShown(QPoint place, const Clip& clip, Ask&& ask) {
    QElapsedTimer timer;
    timer.start();
    ask();
    if (!waitFor([&] { return near(middle(place), clip.colour); }, timeoutMs))
        qFatal("%s never showed", qPrintable(clip.path));
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor seconds of a process, all its threads, from /proc.
double processorSeconds(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime, the 14th and 15th fields, after the name's.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

double peakMiB(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The X server of this display: the process whose command line names it.
qint64 xServer() {
    const QByteArray display =
        qEnvironmentVariable("DISPLAY").section(QLatin1Char('.'), 0, 0).toLocal8Bit();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile command("/proc/" + entry + "/cmdline");
        if (!command.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = command.readAll().split('\0');
        if (!words.isEmpty() && words.first().endsWith("Xvfb") && words.contains(display))
            return entry.toLongLong();
        if (!words.isEmpty() && words.first().endsWith("Xorg") && words.contains(display))
            return entry.toLongLong();
    }
    return 0;
}

struct Playback {
    double framesPerSecond = 0;
    qint64 dropped = 0;
    double processor = 0;
    double server = 0;
    double peak = 0;
};

// Starts playing and runs the event loop for 20 s, noting the processor time of process and the X
// server.
template <class Start>
void measured(qint64 process, Start&& start, double* processor, double* server) {
    const qint64 x = xServer();
    const double processorBefore = processorSeconds(process), serverBefore = processorSeconds(x);
    start();
    // The event loop sleeps between events, as the program's does: a loop that polls would count
    // a processor's whole time against our side.
    QEventLoop loop;
    QTimer::singleShot(playMs, &loop, &QEventLoop::quit);
    loop.exec();
    *processor = processorSeconds(process) - processorBefore;
    *server = processorSeconds(x) - serverBefore;
}

qint64 counter(mpv_handle* mpv, const char* name) {
    int64_t value = 0;
    mpv_get_property(mpv, name, MPV_FORMAT_INT64, &value);
    return value;
}

class Ours {
public:
    Ours() {
        m_surface = new VideoSurface(MpvClient::Sound::none);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_surface);
        m_window.setWindowFlag(Qt::FramelessWindowHint);
        m_window.setGeometry(QRect(ourPlace, windowSize));
        m_window.show();
        waitFor([&] { return m_surface->hasPicture(); }, timeoutMs);
    }

    double open(const Clip& clip) {
        m_player = std::make_unique<MpvPlayer>(MpvPlayer::Sound::none);
        return untilShown(ourPlace, clip, [&] { m_player->open(clip.path); });
    }

    Playback play() {
        auto counters = MpvClient::make(MpvClient::Sound::none);
        const qint64 dropped = counter(counters->get(), "frame-drop-count");
        const int drawn = m_surface->framesDrawn();
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        Playback result;
        measured(
            getpid(), [&] { m_player->start(1); }, &result.processor, &result.server);
        result.framesPerSecond = (m_surface->framesDrawn() - drawn) * 1000.0 / playMs;
        result.dropped = counter(counters->get(), "frame-drop-count") - dropped;
        result.peak = peakMiB(getpid());
        m_player->pause();
        return result;
    }

private:
    QWidget m_window;
    VideoSurface* m_surface = nullptr;
    std::unique_ptr<MpvPlayer> m_player;
};

class Theirs {
public:
    // mpv with the given video output options.
    Theirs(const QString& socket, const QStringList& output)
        : m_mpv(socket, output + QStringList{"--ao=null", "--force-window=yes", "--no-border",
                                             QString("--geometry=%1x%2+%3+%4")
                                                 .arg(windowSize.width())
                                                 .arg(windowSize.height())
                                                 .arg(mpvPlace.x())
                                                 .arg(mpvPlace.y())}) {}

    double open(const Clip& clip) {
        return untilShown(mpvPlace, clip, [&] { m_mpv.reply({"loadfile", clip.path, "replace"}); });
    }

    Playback play() {
        const qint64 frame = m_mpv.property("estimated-frame-number").toInteger();
        const qint64 dropped = m_mpv.property("frame-drop-count").toInteger();
        Playback result;
        measured(
            m_mpv.pid(),
            [&] {
                m_mpv.reply({"set_property", "pause", "no"});
            },
            &result.processor, &result.server);
        const qint64 droppedNow = m_mpv.property("frame-drop-count").toInteger() - dropped;
        const qint64 played = m_mpv.property("estimated-frame-number").toInteger() - frame;
        result.framesPerSecond = double(played - droppedNow) * 1000.0 / playMs;
        result.dropped = droppedNow;
        result.peak = peakMiB(m_mpv.pid());
        m_mpv.reply({"set_property", "pause", "yes"});
        return result;
    }

private:
    MpvProgram m_mpv;
};

void printPlayback(const char* who, const Playback& playback) {
    std::printf(
        "    %-9s %5.1f frames drawn/s, %3lld dropped, processor %5.2f s, X server %5.2f s, "
        "peak %4.0f MiB\n",
        who, playback.framesPerSecond, static_cast<long long>(playback.dropped), playback.processor,
        playback.server, playback.peak);
}

void printRatios(const char* peerName, const Playback& mine, const Playback& peer,
                 const char* goal) {
    std::printf("    against %-9s processor %.2f, with the X server %.2f (goal %s); peak memory "
                "%.2f (goal ≤ 1.25)\n",
                peerName, mine.processor / peer.processor,
                (mine.processor + mine.server) / (peer.processor + peer.server), goal,
                mine.peak / peer.peak);
}

// The clips opened as the rounds open them, the first clip last: a player's heaps after them hold
// what the files before left, as the players' of the rounds do when they play.
template <class Player> void openedAsInTheRounds(Player& player, const QList<Clip>& clips) {
    for (int i = 0; i <= rounds; ++i)
        player.open(clips.at((rounds - i) % 2));
}

// Our window with the given renderer in place of the machine's, after the opens of the rounds.
Playback ourPlayback(const QList<Clip>& clips, MpvFrames::Renderer renderer) {
    MpvFrames::setRenderer(renderer);
    Playback result;
    {
        Ours ours;
        openedAsInTheRounds(ours, clips);
        result = ours.play();
    }
    MpvFrames::setRenderer(std::nullopt);
    return result;
}

// mpv's plain X11 output, which draws in software without OpenGL, after the opens of the rounds.
Playback x11Playback(const QList<Clip>& clips, const QString& socket) {
    Theirs x11(socket, {"--vo=x11"});
    openedAsInTheRounds(x11, clips);
    return x11.play();
}

void report(const char* name, const QList<Clip>& clips, const QString& socket) {
    Playback mine, gpu;
    {
        Ours ours;
        Theirs theirs(socket, {"--vo=gpu", "--gpu-sw"});
        // Each side has shown a clip once before the rounds.
        ours.open(clips.at(1));
        theirs.open(clips.at(1));
        // Each side opens the clip it did not show last.
        int ourNext = 0, theirNext = 0;
        const Rounds opens = Rounds::alternate(
            rounds, [&] { return ours.open(clips.at(std::exchange(ourNext, 1 - ourNext))); },
            [&] { return theirs.open(clips.at(std::exchange(theirNext, 1 - theirNext))); });
        std::printf("%s, %dx%d windows, %d alternating rounds: medians (lowest–highest)\n", name,
                    windowSize.width(), windowSize.height(), rounds);
        printRounds("open to first frame on screen", "mpv", "ms", opens, "≤ 1.0");
        std::printf("  playing %d s:\n", playMs / 1000);
        mine = ours.play();
        gpu = theirs.play();
    }
    const Playback x11 = x11Playback(clips, socket + ".x11");
    const Playback openGL = ourPlayback(clips, MpvFrames::Renderer::openGL);
    const Playback software = ourPlayback(clips, MpvFrames::Renderer::software);
    const auto chosen = MpvFrames::renderer();
    std::printf("    this machine's renderer: %s\n", !chosen ? "unknown"
                                                     : *chosen == MpvFrames::Renderer::software
                                                         ? "software"
                                                         : "OpenGL");
    printPlayback("ours", mine);
    std::printf("    each renderer forced, after the playing above in this process (its peak "
                "memory too):\n");
    printPlayback("ours GL", openGL);
    printPlayback("ours SW", software);
    printPlayback("mpv gpu", gpu);
    printPlayback("mpv x11", x11);
    printRatios("mpv gpu", mine, gpu, "≤ 1.0");
    printRatios("mpv x11", mine, x11, "≤ 1.2");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (screen.width() < screenNeeded.width() || screen.height() < screenNeeded.height()) {
        std::printf("bench_stage skipped: the screen is %dx%d, the two windows need %dx%d\n",
                    screen.width(), screen.height(), screenNeeded.width(), screenNeeded.height());
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList sizes{"1920x1080", "3840x2160"};
    // Each size in a process of its own, as each mpv is: the peak memory of the one played second
    // would otherwise hold what the heaps kept of the first.
    if (argc < 2) {
        for (const QString& size : sizes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {size});
            child.waitForFinished(-1);
        }
        return 0;
    }
    const QString size = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const QList<Clip> clips = makeClips(dir, size);
    report(size == sizes.first() ? "1080p H.264" : "4K H.264", clips,
           dir.filePath("mpv.socket"));
    return 0;
}
