/*
 * Keeps a start time and an animation for each row whose picture came late, and works out the
 * opacity from the clock whenever it is asked. One timer drives the repaints for all rows:
 * arrived() starts it, and tick() stops it after erasing the last fade, so an idle list wakes
 * nothing.
 */
#include "ui/sidebar/picture_fades.h"

#include <QAbstractItemView>

#include <algorithm>

namespace {

constexpr int frameMs = 16;

} // namespace

PictureFades::PictureFades(QAbstractItemView* view) : QObject(view), m_view(view) {
    m_frames.setInterval(frameMs);
    connect(&m_frames, &QTimer::timeout, this, &PictureFades::tick);
}

void PictureFades::arrived(const QModelIndex& index) {
    // Inserting under a key already present replaces its value, so a second arrival restarts the
    // row's fade.
    m_fades.insert(QPersistentModelIndex(index),
                   {Clock::current().now(), Motion::resolved(Motion::fade())});
    if (!m_frames.isActive())
        m_frames.start();
}

double PictureFades::opacity(const QModelIndex& index) const {
    const auto found = m_fades.constFind(QPersistentModelIndex(index));
    if (found == m_fades.constEnd())
        return 1;
    return found->animation.easing.valueForProgress(progress(*found));
}

double PictureFades::progress(const Fade& fade) const {
    const auto elapsed = Clock::current().now() - fade.start;
    const double share = std::chrono::duration<double>(elapsed) /
                         std::chrono::duration<double>(fade.animation.duration);
    return std::clamp(share, 0.0, 1.0);
}

// A finished fade is painted once more at full opacity, then forgotten.
void PictureFades::tick() {
    for (auto fade = m_fades.begin(); fade != m_fades.end();) {
        if (fade.key().isValid())
            m_view->update(fade.key());
        // A row removed from the model leaves an invalid index here, which is dropped without a
        // repaint.
        if (!fade.key().isValid() || progress(*fade) >= 1)
            fade = m_fades.erase(fade);
        else
            ++fade;
    }
    if (m_fades.isEmpty())
        m_frames.stop();
}
