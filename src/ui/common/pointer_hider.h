#pragma once

class QWidget;

// Hides the mouse pointer over a widget until the pointer next moves anywhere in the
// application, or the widget is left or hidden; then the widget's own pointer, if it had one,
// comes back. Calling it again while the pointer is hidden changes nothing.
namespace PointerHider {

void hideUntilMoved(QWidget* widget);
bool isHidden(const QWidget* widget);

} // namespace PointerHider
