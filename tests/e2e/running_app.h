#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// The real application under the X server of the test, and the tools that drive it from outside.
namespace e2e {

inline constexpr int launchTimeoutMs = 30000;
inline constexpr int effectTimeoutMs = 10000;

// Runs the program to its end (killed after the effect timeout) and gives its standard output.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr);
void xdotool(const QStringList& arguments);
// The application's settings file as text; empty while there is none.
QString settingsText();
QProcessEnvironment onTheXServer();
// Whether a menu of the process is open: a window on the screen that no window manager places
// (a popup) and taller than a one-line tooltip.
bool menuShown(qint64 pid);
// The shown window of the process with that title; empty while there is none. Found by the
// title, which a search by name can't match in the C locale.
QString shownWindowTitled(qint64 pid, const QString& title);
// Starts the application on the path and waits until its window is shown and the folder is open
// (it is among the recent ones). Gives the window's id; empty when that never happened.
QString launch(QProcess& app, const QString& path,
               const QProcessEnvironment& environment = onTheXServer());
// The process's shown window, given the focus (without a window manager nothing else gives it);
// empty until it has it.
QString focusShownWindow(qint64 pid);
// Gives the process's shown window the focus and presses the keys there (xdotool key names, its
// options such as "--delay" first): menu keys reach only the focused window. False when the window
// never took the focus, and then nothing is pressed.
[[nodiscard]] bool press(qint64 pid, const QStringList& keys);
// Presses the key (on whatever has the focus) until the condition holds, three times at most: a
// press that comes before the folder has opened, or while a change completes, does nothing.
[[nodiscard]] bool pressUntil(const QString& key, const std::function<bool()>& done);

// Where the pointer is on the screen.
QPoint pointer();
// Moves the pointer to the point on the screen and waits until it is there.
void pointerTo(QPoint at);
// Moves the pointer to the point and clicks the button there (1 left, 3 right) that many times.
void clickAt(QPoint at, int button = 1, int clicks = 1);
// Presses the left button at the path's first point, moves through the others in turn and lets go
// at the last.
void drag(const QList<QPoint>& path);

} // namespace e2e
