// The memory of an edit of a 6 s 4K H.264/AAC clip in the real binary (run under xvfb-run), each
// round a new process with a home of its own: opened on the clip's folder, the editor opened (its
// frame strip made), 5 s played, one split, the edit exported (an encode: the split lies between
// keyframes), then 30 s idle. Beside it, in alternating rounds (ffmpeg first in every other one),
// the ffmpeg program writes the same encode (the same two pieces, x264 at the same settings and
// stereo 192 kb/s AAC), each side's export starting after the machine idled as long. Prints the
// medians, with the lowest and highest, of: the resident size before the editor and what opening it
// adds, at its peak and once the strip is made (goal: at most 300 MiB); the export's peak above the
// resident size before it against ffmpeg's peak (goal: at most 1.1 times); the resident size 30 s
// after the export against before it (goal: at most 1.2 times); and the export's time against
// ffmpeg's (goal: at most as long). The number of rounds is the first argument (3 unless given);
// the second, when given, is another build of the binary to measure instead of this one's (one from
// before a change). The clip and the homes are made in a temporary folder that is removed at the
// end.
#include "rounds.h"
#include "spawned_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int timeoutMs = 120000;
constexpr double clipSeconds = 6;
// Where the split lands after 5 s of playback, for ffmpeg's pieces.
constexpr double splitAt = 5;
// How long the machine idles before either side's export: ours comes as long after the split.
// A virtual machine gives back the pages freed a moment before far faster than those it has had
// time to return to its host, which would favour a side that starts as the other's process exits.
constexpr int settleMs = 4000;

struct Figures {
    double before = 0;
    double editorPeak = 0;
    double editorAdded = 0;
    double beforeExport = 0;
    double exportPeak = 0;
    double exportSeconds = 0;
    double after = 0;
};

using Peer = SpawnedRun;

// A field of the process's status in MiB (VmRSS, VmHWM).
double statusMiB(qint64 pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The kernel's high-water mark of the process starts again from its resident size.
void resetPeak(qint64 pid) {
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(timeoutMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool waitUntil(const std::function<bool()>& done, int ms = timeoutMs, int everyMs = 50) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(static_cast<unsigned long>(everyMs));
    }
    return false;
}

void sleepMs(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

// The process's shown window takes the focus: no window manager gives it.
void focus(qint64 pid) {
    const QString window =
        run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
            .section('\n', 0, 0);
    run("xdotool", {"windowfocus", "--sync", window});
}

void press(qint64 pid, const QString& keys) {
    focus(pid);
    run("xdotool", {"key", keys});
}

// The written edit: a file of the folder whose name says it was edited and that is no hidden
// temporary.
bool exported(const QString& folder) {
    QDirIterator files(folder, {QStringLiteral("*(edited)*")}, QDir::Files,
                       QDirIterator::Subdirectories);
    return files.hasNext();
}

QProcessEnvironment homeIn(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    // Its own instance, whatever else runs on the machine.
    environment.insert("XDG_RUNTIME_DIR", home);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

// One round of the real binary on the clip's folder, in a home of its own.
Figures ours(const QString& binary, const QString& clip, const QString& folder) {
    QTemporaryDir home;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::link(qPrintable(clip), qPrintable(folder + "/4k.mp4"));
    QProcess app;
    app.setProcessEnvironment(homeIn(home.path()));
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(binary, {folder});
    const qint64 pid = app.processId();
    const QString settings = home.path() + "/.config/Morvane/Morvane.conf";
    const auto stored = [&](const QString& text) {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text);
    };
    if (!waitUntil([&] { return stored(folder); }))
        qFatal("The folder didn't open");
    // The clip loads and shows its first picture.
    sleepMs(3000);
    Figures figures;
    figures.before = statusMiB(pid, "VmRSS");
    resetPeak(pid);
    press(pid, "Return");
    if (!waitUntil([&] { return stored("Project 1"); }))
        qFatal("The editor didn't open");
    // The strip is made within this, on a busy machine too.
    sleepMs(6000);
    figures.editorPeak = statusMiB(pid, "VmHWM") - figures.before;
    figures.editorAdded = statusMiB(pid, "VmRSS") - figures.before;
    press(pid, "space");
    sleepMs(5000);
    press(pid, "space");
    sleepMs(1000);
    press(pid, "c");
    sleepMs(settleMs);
    figures.beforeExport = statusMiB(pid, "VmRSS");
    resetPeak(pid);
    focus(pid);
    QElapsedTimer timer;
    timer.start();
    run("xdotool", {"key", "ctrl+shift+e"});
    // Looked for often, as ffmpeg's end is told the moment it exits.
    if (!waitUntil([&] { return exported(folder); }, timeoutMs, 5))
        qFatal("The edit wasn't written");
    figures.exportSeconds = double(timer.nsecsElapsed()) / 1e9;
    sleepMs(30000);
    figures.exportPeak = statusMiB(pid, "VmHWM");
    figures.after = statusMiB(pid, "VmRSS");
    app.terminate();
    if (!app.waitForFinished(timeoutMs))
        app.kill();
    app.waitForFinished();
    return figures;
}

QString number(double value) {
    return QString::number(value, 'f', 3);
}

// The edit's encode: the two pieces of the split one after the other, at the edit's rate.
Peer ffmpeg(const QString& clip, const QString& output) {
    QFile::remove(output);
    sleepMs(settleMs);
    QStringList arguments{"ffmpeg", "-v", "error", "-y"};
    QString graph;
    const std::pair<double, double> pieces[] = {{0, splitAt}, {splitAt, clipSeconds}};
    for (int i = 0; i < 2; ++i) {
        const double length = pieces[i].second - pieces[i].first;
        arguments += {"-ss", number(pieces[i].first), "-t", number(length), "-i", clip};
        graph += QString("[%1:v]fps=30,trim=duration=%2,setpts=PTS-STARTPTS[v%1];"
                         "[%1:a]atrim=duration=%2,asetpts=PTS-STARTPTS[a%1];")
                     .arg(i)
                     .arg(number(length));
    }
    graph += "[v0][a0][v1][a1]concat=n=2:v=1:a=1[v][a]";
    arguments += {"-filter_complex",
                  graph,
                  "-map",
                  "[v]",
                  "-map",
                  "[a]",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-crf",
                  "18",
                  "-c:a",
                  "aac",
                  "-b:a",
                  "192k",
                  "-ar",
                  "48000",
                  "-ac",
                  "2",
                  output};
    return spawned(arguments);
}

std::vector<double> each(const std::vector<Figures>& rounds, double Figures::*field) {
    std::vector<double> values;
    for (const Figures& figures : rounds)
        values.push_back(figures.*field);
    return values;
}

void printLine(const char* what, const std::vector<double>& values, const char* unit,
               const char* goal) {
    std::printf("  %-38s ", what);
    printSpread(unit[0] == 'M' ? "%.0f" : "%.2f", values);
    std::printf(" %s%s%s\n", unit, *goal ? "   goal " : "", goal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString binary =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(MORVANE_BINARY);
    QTemporaryDir dir;
    const QString clip = dir.filePath("4k.mp4"), folder = dir.filePath("clip");
    std::printf("Making a %.0f s 3840x2160 H.264/AAC clip…\n", clipSeconds);
    spawned({"ffmpeg",    "-v",
             "error",     "-y",
             "-f",        "lavfi",
             "-i",        QString("testsrc2=s=3840x2160:r=30:d=%1").arg(clipSeconds),
             "-f",        "lavfi",
             "-i",        QString("sine=f=300:d=%1").arg(clipSeconds),
             "-c:v",      "libx264",
             "-preset",   "veryfast",
             "-g",        "60",
             "-b:v",      "40M",
             "-pix_fmt",  "yuv420p",
             "-c:a",      "aac",
             "-shortest", clip});
    std::vector<Figures> rounds;
    std::vector<Peer> peers;
    const Rounds seconds = Rounds::alternate(
        count,
        [&] {
            rounds.push_back(ours(binary, clip, folder));
            return rounds.back().exportSeconds;
        },
        [&] {
            peers.push_back(ffmpeg(clip, dir.filePath("ffmpeg.mp4")));
            return peers.back().seconds;
        });
    std::vector<double> peerPeaks, exportAdded, exportRatio, afterRatio;
    for (size_t i = 0; i < rounds.size(); ++i) {
        peerPeaks.push_back(peers[i].peakMiB);
        exportAdded.push_back(rounds[i].exportPeak - rounds[i].beforeExport);
        exportRatio.push_back(exportAdded.back() / peers[i].peakMiB);
        afterRatio.push_back(rounds[i].after / rounds[i].beforeExport);
    }
    std::printf("Editing a 4K clip in %d rounds (%d cores, load %s)\n", count,
                QThread::idealThreadCount(),
                qPrintable(run("cat", {"/proc/loadavg"}).section(' ', 0, 2)));
    printLine("resident with the clip open", each(rounds, &Figures::before), "MiB", "");
    printLine("opening the editor adds, at its peak", each(rounds, &Figures::editorPeak), "MiB",
              "≤ 300");
    printLine("  and once its strip is made", each(rounds, &Figures::editorAdded), "MiB", "≤ 300");
    printLine("resident before the export", each(rounds, &Figures::beforeExport), "MiB", "");
    printLine("export's peak above it", exportAdded, "MiB", "");
    printLine("ffmpeg's peak for the same encode", peerPeaks, "MiB", "");
    printLine("  ratio", exportRatio, "×", "≤ 1.1");
    printLine("resident 30 s after the export", each(rounds, &Figures::after), "MiB", "");
    printLine("  against before it", afterRatio, "×", "≤ 1.2");
    printRounds("export", "ffmpeg", "s", seconds, "≤ 1.0");
    return 0;
}
