/*
 * Maps each row that is coming in to a start time and an animation, from which progress() computes
 * the eased value on request. start() fills the map and wakes the timer; tick() asks the view to
 * repaint those rows, drops the ones that have run out and stops the timer once the map is empty.
 */
#include "ui/sidebar/row_fades.h"

#include <QAbstractItemView>

#include <algorithm>

namespace {

constexpr int frameMs = 16;

} // namespace

RowFades::RowFades(QAbstractItemView* view) : QObject(view), m_view(view) {
    m_frames.setInterval(frameMs);
    connect(&m_frames, &QTimer::timeout, this, &RowFades::tick);
}

void RowFades::start(const QModelIndex& index, const Animation& animation) {
    // Starting a row that still runs replaces its entry, so it begins anew with the animation
    // given now.
    m_fades.insert(QPersistentModelIndex(index),
                   {Clock::current().now(), Motion::resolved(animation)});
    if (!m_frames.isActive())
        m_frames.start();
}

double RowFades::progress(const QModelIndex& index) const {
    const auto found = m_fades.constFind(QPersistentModelIndex(index));
    if (found == m_fades.constEnd())
        return 1;
    return found->animation.easedAt(found->start, Clock::current().now());
}

// A finished fade is painted once more at full opacity, then forgotten.
void RowFades::tick() {
    for (auto fade = m_fades.begin(); fade != m_fades.end();) {
        if (fade.key().isValid())
            m_view->update(fade.key());
        if (!fade.key().isValid() ||
            fade->animation.shareAt(fade->start, Clock::current().now()) >= 1)
            fade = m_fades.erase(fade);
        else
            ++fade;
    }
    if (m_fades.isEmpty())
        m_frames.stop();
}
