#pragma once

#include <QList>
#include <QRectF>

#include <optional>

// Where a drop lands among a list's rows and where its feedback is drawn, as pure geometry in the
// list's coordinates. Each row's zone is its rect reaching halfway into the space to its
// neighbours, so the zones of a list meet without a hole or an overlap: a pointer anywhere from
// the first row's top to the last row's bottom is over exactly one zone.
class RowDropZone {
public:
    // Where the insertion line goes: the gap before the first row (top), after the last one
    // (bottom), or the gap between two rows, drawn by the lower row (seamTop) and the upper one
    // (seamBottom) at the same place.
    enum class Line { top, bottom, seamTop, seamBottom };
    enum class Half { upper, lower };

    // The space between a zone's edges and the row's content.
    struct Insets {
        qreal top = 0;
        qreal bottom = 0;
        bool operator==(const Insets&) const = default;
    };

    struct Hit {
        qsizetype row = 0;
        QRectF zone;
        Half half = Half::upper;
        bool operator==(const Hit&) const = default;
    };

    static constexpr qreal lineHeight = 9;
    // How far the line and the target highlight reach beyond the zone's leading edge.
    static constexpr qreal overhang = 4;
    // How far the target highlight stays inside the zone's top and bottom.
    static constexpr qreal targetInset = 2;

    // rows: the rects of the rows from top to bottom, none overlapping the next. A pointer exactly
    // on a zone's middle is in its lower half; one on the seam belongs to the lower zone. None
    // above the first row or from the last row's bottom on.
    static std::optional<Hit> hit(const QList<QRectF>& rows, qreal y);
    static QRectF zone(const QList<QRectF>& rows, qsizetype row);

    // The line's rect: a plain top or bottom line sits in the middle of the space above or below
    // the content when there is room for it, else at the zone's edge; a seam is centred on it.
    static QRectF lineRect(const QRectF& zone, Line line, Insets insets);
    // The highlight of a row that the files would go into.
    static QRectF targetRect(const QRectF& zone);
};
