#pragma once

class QDialog;
class QWidget;

// How every alert of the program comes up: modal to its window (to the application while another
// dialog is already up), at least as wide as its title needs in a title bar, no larger than its
// screen holds (ScreenFit), and active, so that the keyboard reaches it at once: Return presses
// its default button and Escape closes it, also after a click in the window behind it brought it
// up.
namespace Alert {

void present(QDialog& dialog);
// The width a window manager's title bar needs for the window's title: the title in bold, with
// room for the bar's buttons beside it.
int titleWidth(const QWidget& window);

} // namespace Alert
