#pragma once

#include "core/motion.h"
#include "platform/clock.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QAbstractItemView;
class QModelIndex;

// A row leaving the list while the list is shown. Over the list's new layout it draws the list
// as it stood, the row going the way it came (materialize run backwards) while the rows below
// close its gap, along the animation resolved for Reduce Motion; then it goes. It takes no input,
// and goes at once when the list scrolls, changes size or gains rows, as its picture no longer
// fits.
class RowExit : public QWidget {
    Q_OBJECT
public:
    // Made while the row is still in the list's model; none unless the whole row is in sight.
    static RowExit* start(QAbstractItemView& view, const QModelIndex& row,
                          const Animation& animation);

    // How far the row has gone along the animation's curve: 0 as it stood, 1 gone.
    double progress() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowExit(QAbstractItemView& view, const QRect& row, const Animation& animation);
    void tick();

    Clock::TimePoint m_start;
    Animation m_animation;
    QPixmap m_row;
    QPixmap m_below;
    QBrush m_background;
    QTimer m_frames;
};
