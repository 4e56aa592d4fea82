#include "ui/editor/track_fold.h"

#include "core/motion.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

TrackFold::TrackFold(QWidget* parent)
    : QWidget(parent), m_slot(new QWidget(this)), m_fade(new QGraphicsOpacityEffect(m_slot)),
      m_fold(new QVariantAnimation(this)) {
    auto* inside = new QVBoxLayout(m_slot);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    m_fade->setOpacity(1);
    m_fade->setEnabled(false);
    m_slot->setGraphicsEffect(m_fade);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_fold->setStartValue(0.0);
    m_fold->setEndValue(1.0);
    connect(m_fold, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& at) { setProgress(at.toDouble()); });
    connect(m_fold, &QVariantAnimation::finished, this, &TrackFold::foldEnded);
    hide();
}

TrackFold::State TrackFold::state() const {
    if (!m_mounted)
        return State::closed;
    return m_folded ? State::closing : State::open;
}

// Opening from closed shows the editor at once; editing again while it folds turns the fold back.
void TrackFold::follow(bool editing) {
    m_editing = editing;
    if (editing) {
        if (m_folded) {
            m_folded = false;
            m_fold->setDirection(QAbstractAnimation::Backward);
            return;
        }
        if (!m_mounted) {
            m_mounted = true;
            setProgress(0);
            show();
        }
        return;
    }
    if (!m_mounted || m_folded)
        return;
    m_folded = true;
    m_fold->setDirection(QAbstractAnimation::Forward);
    if (m_fold->state() == QAbstractAnimation::Running)
        return;
    const Animation smooth = Motion::resolved(Motion::smooth());
    m_fold->setDuration(int(smooth.duration.count()));
    m_fold->setEasingCurve(smooth.easing);
    m_fold->start();
}

// The end of a fold, or of its turning back: only a fold that ends with editing over removes
// the editor.
void TrackFold::foldEnded() {
    if (m_editing)
        return;
    m_mounted = false;
    m_folded = false;
    hide();
    setProgress(0);
}

void TrackFold::setProgress(double progress) {
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_fade->setOpacity(1 - progress);
    m_fade->setEnabled(progress > 0);
    placeSlot();
    updateGeometry();
}

int TrackFold::slotHeight() const {
    return std::max(m_slot->sizeHint().height(), m_slot->minimumSizeHint().height());
}

// The height collapses with the fold, so the row above it comes down as the editor goes.
QSize TrackFold::sizeHint() const {
    const double full = spaceAbove + slotHeight();
    return {m_slot->sizeHint().width(), int(std::round(full * (1 - m_progress)))};
}

QSize TrackFold::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

// The track editor in the slot asked for another size.
bool TrackFold::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        placeSlot();
        updateGeometry();
    }
    return QWidget::event(event);
}

void TrackFold::resizeEvent(QResizeEvent* event) {
    placeSlot();
    QWidget::resizeEvent(event);
}

void TrackFold::placeSlot() {
    const int down = int(std::round(slide * m_progress));
    m_slot->setGeometry(0, spaceAbove + down, width(), slotHeight());
}
