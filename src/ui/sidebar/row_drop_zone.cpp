/*
 * Turns a pointer's y into a row, its zone and the half under it, and turns a zone into the rects
 * its feedback is drawn in. hit() and zone() both take their edges from seam(), so the edge the
 * search compares with is the edge of the zone it returns. Nothing is stored between calls.
 */
#include "ui/sidebar/row_drop_zone.h"

#include <algorithm>

namespace {

// The seam between two neighbouring rows: the middle of the space between them.
qreal seam(const QRectF& upper, const QRectF& lower) {
    return (upper.bottom() + lower.top()) / 2;
}

} // namespace

QRectF RowDropZone::zone(const QList<QRectF>& rows, qsizetype row) {
    const QRectF& rect = rows.at(row);
    // Rows at 0 to 20 and 30 to 50 have their seam at 25, so their zones are 0 to 25 and 25 to 50.
    const qreal top = row > 0 ? seam(rows.at(row - 1), rect) : rect.top();
    const qreal bottom = row + 1 < rows.size() ? seam(rect, rows.at(row + 1)) : rect.bottom();
    return QRectF(rect.left(), top, rect.width(), bottom - top);
}

std::optional<RowDropZone::Hit> RowDropZone::hit(const QList<QRectF>& rows, qreal y) {
    if (rows.isEmpty() || y < rows.first().top() || y >= rows.last().bottom())
        return std::nullopt;
    // A binary search for the first row whose zone ends below y.
    qsizetype row = 0;
    qsizetype last = rows.size() - 1;
    // middle stays below last, so middle + 1 is a valid row. With the two rows above, y = 25 moves
    // on to row 1, as the seam counts as the lower row's.
    while (row < last) {
        const qsizetype middle = (row + last) / 2;
        if (seam(rows.at(middle), rows.at(middle + 1)) <= y)
            row = middle + 1;
        else
            last = middle;
    }
    const QRectF rect = zone(rows, row);
    const Half half = y - rect.top() < rect.height() * 0.5 ? Half::upper : Half::lower;
    return Hit{row, rect, half};
}

QRectF RowDropZone::lineRect(const QRectF& zone, Line line, Insets insets) {
    qreal top = 0;
    switch (line) {
    case Line::top:
        top = zone.top() + std::max<qreal>(0, (insets.top - lineHeight) / 2);
        break;
    case Line::bottom:
        top = zone.bottom() - lineHeight - std::max<qreal>(0, (insets.bottom - lineHeight) / 2);
        break;
    case Line::seamTop:
        top = zone.top() - lineHeight / 2;
        break;
    case Line::seamBottom:
        top = zone.bottom() - lineHeight / 2;
        break;
    }
    return QRectF(zone.left() - overhang, top, zone.width() + overhang, lineHeight);
}

QRectF RowDropZone::targetRect(const QRectF& zone) {
    return zone.adjusted(-overhang, targetInset, 0, -targetInset);
}
