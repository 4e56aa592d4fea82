#pragma once

#include <QMargins>
#include <QRectF>

class QPainter;
class QWidget;

// The backdrop of the video's controls bar. Docked under the video it is a bar: the window's
// colour with a hairline along its top. Floating over the video in full screen it is a
// translucent rounded panel with a soft shadow, drawn inside the widget's shadow margins.
namespace TimelineBackground {

inline constexpr double floatingRadius = 22;

// The room around the floating panel that its shadow takes; none for the docked bar.
QMargins shadowMargins(bool floating);
void paint(QPainter& painter, const QWidget& widget, bool floating);

} // namespace TimelineBackground
