/*
 * Starts the application and drives it through command-line X tools, as a user's keyboard and
 * mouse would. Everything goes through run, which blocks until the tool ends, so steps happen in
 * the order written. Windows are found by process id, and launch gives the first one the focus.
 * Since the application reacts in its own time, the functions that depend on its state poll until
 * a timeout and report failure by an empty string or false.
 */
#include "running_app.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace e2e {

QString run(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(effectTimeoutMs))
        process.kill();
    // After a kill this waits for the process to be gone, so that its output and exit status are
    // final.
    process.waitForFinished();
    // A program that crashed or was killed has no exit code of its own and gives -1.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const QStringList& arguments) {
    run(QStringLiteral("xdotool"), arguments);
}

bool pressUntil(const QString& key, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The key goes out before the condition is first checked, so it is pressed at least once
        // even if the condition already holds. Each press then has the full timeout to take
        // effect, 30 s over three attempts.
        xdotool({QStringLiteral("key"), key});
        if (QTest::qWaitFor(done, effectTimeoutMs))
            return true;
    }
    return false;
}

QString settingsText() {
    QFile file(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QProcessEnvironment onTheXServer() {
    // Starts from the test's own environment, so the application inherits its display and home
    // folder; settingsText depends on the shared home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Serves its accessibility tree without waiting for a screen reader to ask.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

namespace {

// A tooltip holds one line; a menu holds several.
constexpr int tallestTooltip = 50;

QStringList shownWindows(qint64 pid) {
    // One id comes per line; skipping empty parts makes no output an empty list instead of a list
    // with one empty id.
    return run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

} // namespace

bool menuShown(qint64 pid) {
    const QStringList windows = shownWindows(pid);
    return std::any_of(windows.cbegin(), windows.cend(), [](const QString& window) {
        const QString info = run("xwininfo", {"-id", window});
        const QRegularExpression height(QStringLiteral("Height: (\\d+)"));
        // A window that closed in the meantime yields no height, which converts to 0 and fails the
        // test. A height of 50 is still a tooltip, 51 a menu.
        return info.contains(QStringLiteral("Override Redirect State: yes")) &&
               height.match(info).captured(1).toInt() > tallestTooltip;
    });
}

QString shownWindowTitled(qint64 pid, const QString& title) {
    for (const QString& window : shownWindows(pid)) {
        if (run("xdotool", {"getwindowname", window}) == title)
            return window;
    }
    return {};
}

QString focusShownWindow(qint64 pid) {
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    const QString window = shownWindows(pid).value(0);
    if (window.isEmpty())
        return {};
    xdotool({"windowfocus", "--sync", window});
    // Reads the focus back, as the request alone does not prove that the window took it.
    return run("xdotool", {"getwindowfocus"}) == window ? window : QString();
}

bool press(qint64 pid, const QStringList& keys) {
    // Each poll asks for the focus again, so a window that appears late still gets it.
    if (!QTest::qWaitFor([&] { return !focusShownWindow(pid).isEmpty(); }, effectTimeoutMs))
        return false;
    xdotool(QStringList{"key"} + keys);
    return true;
}

QPoint pointer() {
    // The output looks like "x:640 y:360 screen:0 ...": split at spaces, then cut after the colon.
    // A missing part reads as 0.
    const QStringList place = run("xdotool", {"getmouselocation"}).split(' ');
    const auto coordinate = [&](int index) { return place.value(index).section(':', 1).toInt(); };
    return QPoint(coordinate(0), coordinate(1));
}

// A move with --sync waits for the pointer to move, so one to where it is would wait in vain.
void pointerTo(QPoint at) {
    if (pointer() == at)
        return;
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
}

void clickAt(QPoint at, int button, int clicks) {
    pointerTo(at);
    // The 80 ms between repeats are short enough for two clicks to count as a double click.
    xdotool(
        {"click", "--repeat", QString::number(clicks), "--delay", "80", QString::number(button)});
}

void drag(const QList<QPoint>& path) {
    // The path needs at least one point. The pointer must be there before the button goes down,
    // since that is where the drag begins.
    pointerTo(path.first());
    xdotool({"mousedown", "1"});
    for (const QPoint& at : path.mid(1))
        pointerTo(at);
    xdotool({"mouseup", "1"});
}

QString launch(QProcess& app, const QString& path, const QProcessEnvironment& environment) {
    app.setProcessEnvironment(environment);
    // The application's output goes straight to the test's own.
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(MORVANE_BINARY), {path});
    if (!app.waitForStarted())
        return {};
    QString window;
    // Refreshes window on every poll; the process id it searches by exists only once the process
    // has started.
    const auto windowShown = [&] {
        const QStringList shown = shownWindows(app.processId());
        window = shown.isEmpty() ? QString() : shown.first();
        return !window.isEmpty();
    };
    const auto opened = [&] { return settingsText().contains(path); };
    // The two waits follow each other with a timeout each, so this can take up to 60 s. On failure
    // the process is left running for the caller, who owns it.
    if (!QTest::qWaitFor(windowShown, launchTimeoutMs) || !QTest::qWaitFor(opened, launchTimeoutMs))
        return {};
    xdotool({"windowfocus", "--sync", window});
    return window;
}

} // namespace e2e
