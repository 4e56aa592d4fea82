/*
 * Measures and draws text one character at a time, giving each digit a cell as wide as the font's
 * widest. Both width() and draw() take their steps from advance(), so a box sized with the first
 * fits what the second paints.
 */
#include "ui/editor/tabular_text.h"

#include <QPainter>

#include <algorithm>

namespace TabularText {
namespace {

double digitWidth(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

double advance(const QFontMetricsF& metrics, QChar character, double digit) {
    return character.isDigit() ? digit : metrics.horizontalAdvance(character);
}

} // namespace

double width(const QFontMetricsF& metrics, const QString& text) {
    const double digit = digitWidth(metrics);
    double total = 0;
    for (const QChar character : text)
        total += advance(metrics, character, digit);
    return total;
}

void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    const QFontMetricsF metrics(painter.font());
    const double digit = digitWidth(metrics);
    const double total = width(metrics, text);
    // Right is tested before centre, and any other alignment falls back to the left edge.
    double x = alignment & Qt::AlignRight     ? box.right() - total
               : alignment & Qt::AlignHCenter ? box.center().x() - total / 2
                                              : box.left();
    // With the centre at 10, ascent 12 and descent 4 the baseline is 14, so the text spans 2 to
    // 18.
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    for (const QChar character : text) {
        const double cell = advance(metrics, character, digit);
        // A digit sits in the middle of its cell.
        const double inset = (cell - metrics.horizontalAdvance(character)) / 2;
        painter.drawText(QPointF(x + inset, baseline), QString(character));
        x += cell;
    }
}

} // namespace TabularText
