#pragma once

#include "core/motion.h"
#include "platform/clock.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

// One number on its way from one value to another along an animation's curve.
struct Transition {
    Clock::TimePoint start;
    Animation animation;
    double from = 0;
    double to = 1;

    // The value at a fraction of the animation's time.
    double valueAt(double progress) const;
    double progressAt(Clock::TimePoint now) const;
    double value(Clock::TimePoint now) const { return valueAt(progressAt(now)); }
};

// The marks of a cell as strongly as they are painted, from 0 (absent) to 1 (full).
struct CellMarks {
    double ring = 0;
    double tint = 0;
    // The heart's materialize progress.
    double heart = 0;

    bool operator==(const CellMarks&) const = default;
};

// How one cell is painted at one moment.
struct CellLook {
    CellMarks marks;
    // The picture's opacity over the placeholder.
    double picture = 1;
    // A cell coming into the strip or leaving it, from 0 (absent) to 1 (in its place).
    double presence = 1;
    // Where the cell is drawn, from where it is laid out.
    QPointF offset;

    // A cell with these marks, not moving.
    static CellLook resting(const CellMarks& marks) {
        CellLook look;
        look.marks = marks;
        return look;
    }
    // A cell that is not all there is smaller about its centre, and fainter.
    static double scaleAt(double presence) { return 0.8 + 0.2 * presence; }
    // A cell on its way from its old place: the distance still to go.
    static QPointF offsetAt(QPointF from, double progress) { return from * (1 - progress); }
};

// The animated looks of the cells of one item view, keyed by the item's path. A cell is painted
// as it looks at the clock's time; while anything moves, a frame tick repaints the animating
// cells alone, and with nothing moving no tick runs. Mark changes are animated only for cells the
// view expects to change (on screen when the change came), from the look of their last paint, so
// that scrolling a cell back on screen never animates it. Main thread only.
class CellMotion : public QObject {
    Q_OBJECT
public:
    // scrolled tells how far the view's content is scrolled: places are kept in the content, so
    // that a cell animating while the view scrolls is repainted where it went.
    CellMotion(QWidget* viewport, std::function<QPoint()> scrolled);

    // The next paint animates the marks of path from those of its last paint.
    void expectMarks(const QString& path);
    // The next paint animates the marks of every cell it paints.
    void expectAllMarks();
    // A load brought the picture of path: the next paint that has it fades it in.
    void expectPicture(const QString& path);

    // The look of the cell laid out at rect (in the viewport) painted now, whose marks are to be
    // marks; starts what was expected of it.
    CellLook look(const QString& path, const QRect& rect, const CellMarks& marks, bool pictured);
    // The look now, starting and keeping nothing.
    CellLook peek(const QString& path, const CellMarks& marks) const;
    // After every paint of the view: expectations not met by it are dropped.
    void painted();

    // The cell of path comes into the list, or comes from a place off by from.
    void appear(const QString& path);
    void travel(const QString& path, QPointF from);
    QPointF offset(const QString& path) const;
    // A cell that left the list, drawn as image, shrinks and fades at its old place (in the
    // view's content).
    void vanish(const QString& path, const QPixmap& image, const QRect& place);
    void dropVanishing(const QString& path);
    // Draws image at place (in the viewport) as a cell at that presence.
    using VanishingLook = std::function<void(QPainter& painter, const QPixmap& image,
                                             const QRectF& place, double presence)>;
    // Each vanishing cell shrinks and fades, or looks as look draws it.
    void paintVanishing(QPainter& painter);
    void paintVanishing(QPainter& painter, const VanishingLook& look);

    bool vanishing() const { return !m_vanishing.isEmpty(); }
    bool animating() const { return !m_running.isEmpty() || vanishing(); }
    // Ends every animation at once, as for a new list.
    void clear();

private:
    struct Running {
        std::optional<Transition> ring, tint, heart, picture, presence, travel;
        QPointF travelFrom;
        // Where the cell was laid out and drawn by its last paint, in the content.
        QRect laidOut;
        QRect drawn;
    };
    struct Vanishing {
        QPixmap image;
        QRect place;
        Transition presence;
    };

    std::optional<CellMarks> lastMarks(const QString& path) const;
    void remember(const QString& path, const CellMarks& marks);
    void startMarks(const QString& path, const CellMarks& marks, Clock::TimePoint now);
    static CellLook lookOf(const Running* running, const CellMarks& marks, Clock::TimePoint now);
    Running& run(const QString& path);
    void scheduleFrame();
    void frame();

    QWidget* m_viewport;
    std::function<QPoint()> m_scrolled;
    QHash<QString, Running> m_running;
    QHash<QString, Vanishing> m_vanishing;
    // The marks of the last paint of each cell, in two generations: the older one goes when the
    // newer fills, so the cells painted lately are always known and the memory stays bounded.
    QHash<QString, CellMarks> m_recent;
    QHash<QString, CellMarks> m_older;
    QSet<QString> m_expectedMarks;
    QSet<QString> m_expectedPictures;
    bool m_allMarksExpected = false;
    bool m_frameDue = false;
};
