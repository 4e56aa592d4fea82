#pragma once

#include "core/motion.h"
#include "platform/clock.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>

class QAbstractItemView;

// Rows, or parts of rows, coming onto the screen: each runs from 0 to 1 along its animation,
// resolved for Reduce Motion, and is at 1 when nothing runs for it. While a row's fade runs that
// row alone is repainted on every frame. Main thread only.
class RowFades : public QObject {
    Q_OBJECT
public:
    explicit RowFades(QAbstractItemView* view);

    // The row starts coming in now.
    void start(const QModelIndex& index, const Animation& animation = Motion::fade());
    // How far it has come along its animation's curve: 1 unless its fade runs.
    double progress(const QModelIndex& index) const;

private:
    struct Fade {
        Clock::TimePoint start;
        Animation animation;
    };

    void tick();

    QAbstractItemView* m_view;
    QHash<QPersistentModelIndex, Fade> m_fades;
    QTimer m_frames;
};
