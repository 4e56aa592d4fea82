#pragma once

#include <QSize>

class QWidget;

// How every window the program opens keeps to the screen it opens on: the window with the frame
// the desktop draws around it fits the screen's free area, so its title bar and its buttons are
// in view; what it has more to show scrolls inside it.
namespace ScreenFit {

// The most a window may measure on the screen it opens on: the screen's free area less the
// desktop's frame, that of the window it belongs to while its own is not known yet.
QSize room(const QWidget& window);
// Holds the window to that room, its minimum too.
void limit(QWidget& window);

} // namespace ScreenFit
