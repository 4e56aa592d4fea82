// The start of a run on screen (run under xvfb-run: Mesa's software OpenGL), each time a new
// process of the real binary with a settings home shared by the runs (a first, uncounted run
// makes it):
// - launch to the first photo on the screen on a folder of 24-megapixel JPEGs, at two moments:
//   something of it shows (a stand-in may come first), and it is sharp and stable (the photo's
//   pixels on the screen as they stay, every fade ended), with the main thread's processor time
//   until then; beside feh (fitting the photo to its window) on the same folder, when it is
//   installed, in alternating rounds; and where the binary's time went, from the moments it marks
//   when MORVANE_START_TRACE is set (libraries, window, scan, decodes, first frame, fades);
// - launch on a clip to its first frame on the screen, beside the mpv program launched on it;
// - the first video of a run after a photo: from the key that shows it to its frame, and whether
//   the window kept its native window and the keyboard focus; with the key pressed the moment the
//   photo is on screen, sooner than a person could (it mostly times the video preload still
//   running), and 0.5 s after, at a person's pace (what the 150 ms goal is about).
// Prints the medians, the share of launches in which Morvane's photo was sharp before feh's
// showed, and every run. The photos' count is the first argument (200 unless given);
// the second, when given, is another build of the binary to time beside this one's (one from
// before a change).
#include "detailed_image.h"
#include "median.h"
#include "rounds.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace {

constexpr int runs = 7;
constexpr int timeoutMs = 60000;
// How long after the photo shows a person presses the key for the video after it, at the soonest.
constexpr int personsPauseMs = 500;
// Rows of the screen looked at, evenly spread.
constexpr int rowsLooked = 24;
// Rows of the photo compared from one look to the next, evenly spread over the part looked at.
constexpr int photoRowsCompared = 16;
// The photo is stable once its pixels stayed the same this long: longer than any fade, and than a
// stand-in would stay before the sharp photo replaces it.
constexpr int stableMs = 1000;
// A run of this many pixels of the colour in a row is the picture, not a stray pixel nor a
// thumbnail: the filmstrip under a photo shows the clip's and the photo's in cells narrower than
// this, well before the clip plays, while a fitted photo's mark or clip is several times wider.
constexpr int shortestRun = 100;
const QColor photoMark(255, 0, 255);

bool isMark(QRgb colour) {
    return qRed(colour) > 200 && qGreen(colour) < 60 && qBlue(colour) > 200;
}

bool isClip(QRgb colour) {
    return qRed(colour) < 60 && qGreen(colour) > 120 && qBlue(colour) < 60;
}

using Colour = bool (*)(QRgb);

// Where rows of the screen show the colour: from the leftmost to the rightmost run of it and from
// the first row to the last that shows one; none when no row does.
std::optional<QRect> colourOnScreen(Colour colour) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->size();
    QRect found;
    for (int row = 1; row <= rowsLooked; ++row) {
        const int y = size.height() * row / (rowsLooked + 1);
        const QImage line = screen->grabWindow(0, 0, y, size.width(), 1).toImage();
        int length = 0;
        for (int x = 0; x < line.width(); ++x) {
            length = colour(line.pixel(x, 0)) ? length + 1 : 0;
            if (length == shortestRun)
                found |= QRect(x - length + 1, y, 1, 1);
            else if (length > shortestRun)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found.isNull() ? std::nullopt : std::optional<QRect>(found);
}

bool screenShows(Colour colour) {
    return colourOnScreen(colour).has_value();
}

// A part of the photo around its mark, where a stand-in and the sharp photo differ and nothing
// else is drawn. The rows that first showed the mark may be a few of its own, those grabbed after
// a frame that brought it in, so its middle is taken from one column through it. The mark is the
// middle 40 % of the photo each way and as wide as 3:2: half its width to either side, and three
// quarters of its height above and below its middle, are still the photo.
QRect aroundMark(const QRect& mark) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage column =
        screen->grabWindow(0, mark.center().x(), 0, 1, screen->size().height()).toImage();
    // The longest run of the mark's colour down the column: the photo has pixels of it here and
    // there.
    int length = 0, longest = 0, end = 0;
    for (int y = 0; y < column.height(); ++y) {
        length = isMark(column.pixel(0, y)) ? length + 1 : 0;
        if (length > longest) {
            longest = length;
            end = y;
        }
    }
    const int middle = longest >= shortestRun ? end - longest / 2 : mark.center().y();
    const int width = mark.width() * 3 / 2;
    const int height = mark.width();
    return {mark.center().x() - width / 2, middle - height / 2, width, height};
}

// The pixels of rows spread over the part of the screen.
QByteArray pixelsOf(const QRect& part) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QByteArray pixels;
    for (int row = 0; row < photoRowsCompared; ++row) {
        const int y = part.top() + part.height() * row / (photoRowsCompared - 1);
        const QImage line =
            screen->grabWindow(0, part.left(), std::min(y, part.bottom()), part.width(), 1)
                .toImage();
        pixels.append(reinterpret_cast<const char*>(line.constBits()), line.sizeInBytes());
    }
    return pixels;
}

// The wall time in milliseconds until done() holds, or nothing after the timeout.
std::optional<double> timeUntil(const QElapsedTimer& since, const std::function<bool()>& done) {
    while (since.elapsed() < timeoutMs) {
        if (done())
            return static_cast<double>(since.nsecsElapsed()) / 1e6;
        QThread::msleep(2);
    }
    return std::nullopt;
}

// The processor time the process's main thread has had, in milliseconds.
double mainThreadCpuMs(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The name in parentheses may hold spaces; the fields counted after it.
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(timeoutMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A photo with a middle of one colour, which the screen shows once the photo is drawn, under
// `count` names (hard links) in the folder; the clip is of another colour.
void makeFolders(const QString& photos, int count, const QString& mixed) {
    QDir().mkpath(photos);
    QDir().mkpath(mixed);
    QImage photo = detailedImage(6000, 4000);
    QPainter(&photo).fillRect(QRect(1800, 1200, 2400, 1600), photoMark);
    const QString first = photos + "/IMG_0000.jpg";
    photo.save(first, "JPEG", 90);
    for (int i = 1; i < count; ++i)
        ::link(qPrintable(first), qPrintable(photos + QString::asprintf("/IMG_%04d.jpg", i)));
    ::link(qPrintable(first), qPrintable(mixed + "/a.jpg"));
    fixtures::writeWithFfmpeg(
        {{mixed + "/b.mp4",
          {"-f", "lavfi", "-i", "color=c=0x00c800:s=1280x720:r=30:d=3", "-c:v", "libx264",
           "-preset", "veryfast", "-pix_fmt", "yuv420p"}}});
}

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The moments of its start that a program marked, in milliseconds after its launch.
using Moments = std::map<QString, double>;

class Launched {
public:
    Launched(const QString& program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MORVANE_START_TRACE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_launchedNs = monotonicNs();
        m_timer.start();
        m_process.start(program, arguments);
    }
    ~Launched() { stop(); }
    qint64 pid() const { return m_process.processId(); }
    const QElapsedTimer& timer() const { return m_timer; }

    // Ends the program and gives the moments it marked; what else it wrote goes on to our
    // standard error.
    Moments stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(timeoutMs))
                m_process.kill();
            m_process.waitForFinished();
        }
        Moments moments;
        const QList<QByteArray> lines = m_process.readAllStandardError().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 3 && fields[0] == "morvane-start")
                moments.emplace(QString::fromUtf8(fields[1]),
                                double(fields[2].toLongLong() - m_launchedNs) / 1e6);
            else if (!line.isEmpty())
                std::fprintf(stderr, "%s\n", line.constData());
        }
        return moments;
    }

private:
    qint64 m_launchedNs = 0;
    QElapsedTimer m_timer;
    QProcess m_process;
};

// The last change of a part of the screen, in milliseconds since the launch, with the processor
// time the program's main thread had had then.
struct Change {
    double ms = 0;
    double mainThreadMs = 0;
};

// The part's last change once it has stayed as it is for stableMs; none when it never settled.
std::optional<Change> settled(const QElapsedTimer& since, qint64 pid, const QRect& part) {
    QByteArray last = pixelsOf(part);
    Change change{static_cast<double>(since.nsecsElapsed()) / 1e6, mainThreadCpuMs(pid)};
    while (since.elapsed() < timeoutMs) {
        QThread::msleep(1);
        QByteArray now = pixelsOf(part);
        const double ms = static_cast<double>(since.nsecsElapsed()) / 1e6;
        if (now != last) {
            last = std::move(now);
            change = Change{ms, mainThreadCpuMs(pid)};
        } else if (ms - change.ms >= stableMs) {
            return change;
        }
    }
    return std::nullopt;
}

struct Shown {
    double ms = 0;
    double mainThreadMs = 0;
    Moments moments;
};

std::optional<Shown> firstShown(const QString& program, const QStringList& arguments,
                                Colour colour) {
    Launched launched(program, arguments);
    const auto ms = timeUntil(launched.timer(), [&] { return screenShows(colour); });
    if (!ms)
        return std::nullopt;
    const double mainThreadMs = mainThreadCpuMs(launched.pid());
    return Shown{*ms, mainThreadMs, launched.stop()};
}

// A photo's two moments: something of it on the screen, and the photo sharp and stable.
struct Photo {
    double shownMs = 0;
    double sharpMs = 0;
    double mainThreadMs = 0;
    Moments moments;
};

std::optional<Photo> photoShown(const QString& program, const QStringList& arguments) {
    Launched launched(program, arguments);
    std::optional<QRect> mark;
    const auto shown = timeUntil(launched.timer(), [&] {
        mark = colourOnScreen(isMark);
        return mark.has_value();
    });
    if (!shown)
        return std::nullopt;
    const auto sharp = settled(launched.timer(), launched.pid(), aroundMark(*mark));
    if (!sharp)
        return std::nullopt;
    return Photo{*shown, sharp->ms, sharp->mainThreadMs, launched.stop()};
}

struct Switch {
    double ms = 0;
    bool sameWindow = false;
    bool focused = false;
};

// From a photo on screen, the key that shows the clip after it, pressed `pauseMs` after the photo
// showed, to its frame on screen.
std::optional<Switch> photoThenVideo(const QString& program, const QString& photo, int pauseMs) {
    Launched launched(program, {photo});
    if (!timeUntil(launched.timer(), [] { return screenShows(isMark); }))
        return std::nullopt;
    QElapsedTimer shown;
    shown.start();
    const QString pid = QString::number(launched.pid());
    const QString window = run("xdotool", {"search", "--onlyvisible", "--pid", pid});
    run("xdotool", {"windowfocus", "--sync", window});
    if (const qint64 left = pauseMs - shown.elapsed(); left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
    QElapsedTimer timer;
    timer.start();
    run("xdotool", {"key", "Right"});
    const auto ms = timeUntil(timer, [] { return screenShows(isClip); });
    if (!ms)
        return std::nullopt;
    return Switch{*ms, run("xdotool", {"search", "--onlyvisible", "--pid", pid}) == window,
                  run("xdotool", {"getwindowfocus"}) == window};
}

QString morvane() {
    return QStringLiteral(MORVANE_BINARY);
}

struct Program {
    QString name;
    QString path;
    QStringList arguments;
    std::vector<double> shown;
    std::vector<double> sharp;
    std::vector<double> mainThread;
    // Each run's moments, with the photo's showing on the screen as "shown" and its being sharp
    // and stable as "sharp".
    std::vector<Moments> moments;
    QString each;

    bool add(const std::optional<Photo>& photo) {
        if (!photo) {
            std::printf("%s: the photo never showed, or never settled\n", qPrintable(name));
            return false;
        }
        shown.push_back(photo->shownMs);
        sharp.push_back(photo->sharpMs);
        mainThread.push_back(photo->mainThreadMs);
        Moments marked = photo->moments;
        marked.emplace(QStringLiteral("shown"), photo->shownMs);
        marked.emplace(QStringLiteral("sharp"), photo->sharpMs);
        moments.push_back(std::move(marked));
        each += QString::asprintf(" %.0f/%.0f/%.0f", photo->shownMs, photo->sharpMs,
                                  photo->mainThreadMs);
        return true;
    }
};

// A stretch of the time to the first photo, between two moments the program marks (none: its
// launch, or the photo on the screen).
struct Stretch {
    const char* name;
    const char* from;
    const char* to;
};

// Where the time goes, in the order the stretches begin. The scan and the decodes run while the
// window is made; a stand-in may be decoded and drawn before the display image. The last two
// stretches are the fade in from no image until the photo's colour shows, and from there until
// the photo is sharp and stable (a stand-in giving way to the display image, every fade ended).
constexpr Stretch stretches[] = {
    {"libraries (loaded, relocated)", nullptr, "main"},
    {"window, fonts and style", "main", "window"},
    {"folder read, the photo's page in (its fade begins)", "window", "page"},
    {"folder scan", "scan", "scanned"},
    {"decode (the first image to draw)", "scanned", "decoded"},
    {"decode (the display image)", "scanned", "display"},
    {"first frame drawn", "decoded", "painted"},
    {"fade in to the screen", "painted", "shown"},
    {"on to sharp and stable", "shown", "sharp"},
};

// The medians of a program's stretches: "name from–to (length)", or nothing when the program
// marks no moments.
void printStretches(const Program& program) {
    if (program.moments.empty() || program.moments.front().size() <= 2)
        return;
    std::printf("  %s, median ms after launch:\n", qPrintable(program.name));
    for (const Stretch& stretch : stretches) {
        std::vector<double> starts, ends, lengths;
        for (const Moments& run : program.moments) {
            const auto at = [&run](const char* moment) {
                const auto found = moment ? run.find(QString::fromLatin1(moment)) : run.end();
                return moment ? (found == run.end() ? -1.0 : found->second) : 0.0;
            };
            const double start = at(stretch.from), end = at(stretch.to);
            if (start < 0 || end < 0)
                continue;
            starts.push_back(start);
            ends.push_back(end);
            lengths.push_back(end - start);
        }
        if (lengths.empty())
            std::printf("    %s: not marked\n", stretch.name);
        else
            std::printf("    %s: %.0f–%.0f (%.0f)\n", stretch.name, median(starts), median(ends),
                        median(lengths));
    }
}

// How often the goal was met, launch by launch: in how many rounds Morvane's photo was sharp and
// stable before feh's photo showed in the same round.
void printShareFirst(const Program& ours, const Program& feh) {
    const size_t rounds = std::min(ours.sharp.size(), feh.shown.size());
    if (rounds == 0)
        return;
    size_t first = 0;
    for (size_t round = 0; round < rounds; ++round)
        first += ours.sharp[round] < feh.shown[round] ? 1 : 0;
    std::printf("  %s's photo sharp and stable before feh's showed in %zu of %zu launches "
                "(%.0f %%)\n",
                qPrintable(ours.name), first, rounds, 100.0 * double(first) / double(rounds));
}

// The programs take turns, each round in the other order, so that a load that comes and goes
// weighs on each alike.
void photos(const QString& folder, int count, const QString& other) {
    const QString feh = QStandardPaths::findExecutable(QStringLiteral("feh"));
    std::vector<Program> programs{{"Morvane", morvane(), {folder}, {}, {}, {}, {}, {}}};
    if (!other.isEmpty())
        programs.push_back({other, other, {folder}, {}, {}, {}, {}, {}});
    if (!feh.isEmpty())
        programs.push_back({"feh", feh, {"--scale-down", folder}, {}, {}, {}, {}, {}});
    for (const Program& program : programs)
        firstShown(program.path, program.arguments, isMark);
    for (int i = 0; i < runs; ++i) {
        for (size_t turn = 0; turn < programs.size(); ++turn) {
            Program& program = programs[i % 2 == 0 ? turn : programs.size() - 1 - turn];
            if (!program.add(photoShown(program.path, program.arguments)))
                return;
        }
    }
    std::printf("launch to the first photo on screen, %d JPEGs of 6000 x 4000, median of %d "
                "alternating rounds:\n",
                count, runs);
    std::printf("  %-10s %16s %18s %13s\n", "", "something shows", "sharp and stable",
                "main thread");
    for (const Program& program : programs)
        std::printf("  %-10s %13.0f ms %15.0f ms %10.0f ms\n", qPrintable(program.name),
                    median(program.shown), median(program.sharp), median(program.mainThread));
    if (feh.isEmpty())
        std::printf("  feh: not installed\n");
    else {
        std::printf("  goal: Morvane's photo sharp and stable before feh's photo shows\n");
        printShareFirst(programs.front(), programs.back());
    }
    std::printf("  each run (shows/sharp/main thread, ms):\n");
    for (const Program& program : programs)
        std::printf("    %s:%s\n", qPrintable(program.name), qPrintable(program.each));
    for (const Program& program : programs)
        printStretches(program);
}

// Launched on the clip to its first frame on screen, beside the mpv program launched on it (its
// OpenGL output, allowed Mesa's software OpenGL), in alternating rounds; then the first video
// after a photo.
void videos(const QString& folder) {
    const QString clip = folder + "/b.mp4";
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QStringList mpvArguments{"--no-config", "--no-terminal", "--keep-open=yes",
                                   "--vo=gpu",    "--gpu-sw",      clip};
    bool lost = false;
    const auto launch = [&](const QString& program, const QStringList& arguments) {
        const auto shown = firstShown(program, arguments, isClip);
        lost = lost || !shown;
        return shown ? shown->ms : 0.0;
    };
    launch(morvane(), {clip});
    std::printf("the first video of a run, 720p, %d alternating rounds: median (lowest–highest)\n",
                runs);
    if (mpv.isEmpty()) {
        std::printf("  mpv: not installed\n");
    } else {
        launch(mpv, mpvArguments);
        const Rounds launches = Rounds::alternate(
            runs, [&] { return launch(morvane(), {clip}); },
            [&] { return launch(mpv, mpvArguments); });
        if (lost) {
            std::printf("the video never showed\n");
            return;
        }
        printRounds("launch on it to its first frame", "mpv", "ms", launches, "<= 1");
    }
    int sameWindow = 0, focused = 0;
    const auto switchAfter = [&](int pauseMs) {
        const auto switched = photoThenVideo(morvane(), folder + "/a.jpg", pauseMs);
        lost = lost || !switched;
        if (!switched)
            return 0.0;
        sameWindow += switched->sameWindow ? 1 : 0;
        focused += switched->focused ? 1 : 0;
        return switched->ms;
    };
    const Rounds switches = Rounds::alternate(
        runs, [&] { return switchAfter(0); }, [&] { return switchAfter(personsPauseMs); });
    if (lost) {
        std::printf("the video never showed\n");
        return;
    }
    std::printf("  after a photo, the key to its first frame: pressed as the photo shows ");
    printSpread("%.0f", switches.ours);
    std::printf(" ms; pressed %d ms after it ", personsPauseMs);
    printSpread("%.0f", switches.peer);
    std::printf(" ms, goal <= 150\n  the window kept in %d runs of %d, the focus kept in %d\n",
                sameWindow, 2 * runs, focused);
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    // A desktop session's runtime folder, where the one-instance lock is written, is a memory
    // file system, not the disk that the test home is on.
    QTemporaryDir runtime(QStringLiteral("/dev/shm/morvane-bench-XXXXXX"));
    if (runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The runs and these grabs are on the X server.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const QString other = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    const QString folder = dir.filePath("photos"), mixed = dir.filePath("mixed");
    makeFolders(folder, count, mixed);
    photos(folder, count, other);
    videos(mixed);
    return 0;
}
