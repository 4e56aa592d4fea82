#pragma once

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

class QPainter;

// Text whose digits all take the width of the widest one, so that a running time keeps its
// place as it counts: the fonts of the desktop need not have tabular figures of their own.
namespace TabularText {

double width(const QFontMetricsF& metrics, const QString& text);
// Draws the text in the painter's font and pen, placed in the box by the horizontal alignment
// and centred vertically.
void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

} // namespace TabularText
