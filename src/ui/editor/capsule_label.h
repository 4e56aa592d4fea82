#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// A short line of small semibold white text with even-width digits on a filled capsule: the
// length written on a segment block and the time a file drop's caret points at.
namespace CapsuleLabel {

// The small caption size of the base font, semibold.
QFont font(const QFont& base);
// The capsule's size for the text with padding around it.
QSizeF size(const QFont& font, const QString& text, QMarginsF padding);
// Draws the capsule with its top-left at topLeft.
void paint(QPainter& painter, QPointF topLeft, const QFont& font, const QString& text,
           QMarginsF padding, const QColor& fill);

} // namespace CapsuleLabel
