#pragma once

#include "core/motion.h"
#include "platform/clock.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>

class QAbstractItemView;

// Pictures that came after their row was drawn fade in over the placeholder with the fade
// animation, resolved for Reduce Motion; a picture at hand when the row is drawn shows at once.
// While a fade runs its row alone is repainted on every frame. Main thread only.
class PictureFades : public QObject {
    Q_OBJECT
public:
    explicit PictureFades(QAbstractItemView* view);

    // The row's picture has just come: it fades in from now.
    void arrived(const QModelIndex& index);
    // The picture's opacity over the placeholder: 1 unless its fade runs.
    double opacity(const QModelIndex& index) const;

private:
    struct Fade {
        Clock::TimePoint start;
        Animation animation;
    };

    double progress(const Fade& fade) const;
    void tick();

    QAbstractItemView* m_view;
    QHash<QPersistentModelIndex, Fade> m_fades;
    QTimer m_frames;
};
