/*
 * Draws the thumb for the current zoom and scroll and turns drags into calls of the scroll
 * callback. A drag does not move the thumb itself: that happens when follow() is given the new
 * view. Visibility has two levels, the opacity, driven by the shown flag and by hover or grab, and
 * the widget's own hiding, which ends a withdrawal.
 */
#include "ui/editor/overview_bar.h"

#include "core/motion.h"
#include "platform/clock.h"
#include "ui/common/clock_tween.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double activeTrackAlpha = 0.08;
constexpr double activeThumbAlpha = 0.5;
constexpr double restThumbAlpha = 0.32;

void fillCapsule(QPainter& painter, const QRectF& rect, QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    painter.setBrush(colour);
    const double radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

OverviewBar::OverviewBar(std::function<void(double)> scroll, QWidget* parent)
    : QWidget(parent), m_scroll(std::move(scroll)), m_opacity(new ClockTween(0, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(stripHeight);
    connect(m_opacity, &ClockTween::moved, this, [this] {
        update();
        // The widget hides only once the fade has settled. A reveal() in between clears the flag,
        // and the bar stays.
        if (m_withdrawing && !m_opacity->isMoving()) {
            m_withdrawing = false;
            hide();
        }
    });
}

OverviewBar::~OverviewBar() = default;

void OverviewBar::follow(track_scroll::View view, double trackWidth) {
    const track_scroll::Thumb thumb = track_scroll::thumb(view, trackWidth);
    // Stored even when the thumb is unchanged, because drag() computes with the latest view and
    // width.
    m_view = view;
    m_trackWidth = trackWidth;
    if (thumb == m_thumb)
        return;
    m_thumb = thumb;
    update();
}

double OverviewBar::opacity() const {
    return m_opacity->value();
}

// Raises the opacity only; a widget that withdraw() has hidden must be made visible by its owner.
void OverviewBar::reveal() {
    m_withdrawing = false;
    m_shown = true;
    fade();
    m_hideTimer = std::make_unique<QObject>();
    Clock::current().callAfter(hideAfter, m_hideTimer.get(), [this] { hideUnlessHeld(); });
}

void OverviewBar::withdraw() {
    if (!isVisible() || m_withdrawing)
        return;
    // Hover and grab are dropped along with the timer, since either would keep the fade's target
    // at 1.
    m_hideTimer.reset();
    m_shown = false;
    m_hovered = false;
    m_grab.reset();
    m_withdrawing = true;
    fade();
    // If the opacity is already at 0, the fade may have no step to report, so the bar hides here
    // instead.
    if (!m_opacity->isMoving()) {
        m_withdrawing = false;
        hide();
    }
}

void OverviewBar::hideUnlessHeld() {
    // No new timer is needed: leaving the bar or releasing the thumb calls reveal(), which starts
    // the wait again.
    if (isActive())
        return;
    m_shown = false;
    fade();
}

void OverviewBar::fade() {
    m_opacity->moveTo((m_shown || isActive()) ? 1 : 0, Motion::fade());
}

void OverviewBar::paintEvent(QPaintEvent*) {
    const double opacity = this->opacity();
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(opacity);
    const bool active = isActive();
    const double h = active ? activeHeight : restHeight;
    // Keeps the capsule in the middle of the 14 pixel strip: top is 4.5 at rest and 3 when active.
    const double top = (stripHeight - h) / 2;
    const QColor ink = palette().color(QPalette::WindowText);
    if (active)
        fillCapsule(painter, QRectF(0, top, m_trackWidth, h), ink, activeTrackAlpha);
    fillCapsule(painter, QRectF(m_thumb.x, top, m_thumb.width, h), ink,
                active ? activeThumbAlpha : restThumbAlpha);
}

void OverviewBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_grab = track_scroll::grab(event->position().x(), m_thumb);
    // Dragging at once lets a press beside the thumb scroll without any movement.
    drag(event->position().x());
    update();
}

void OverviewBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_grab)
        drag(event->position().x());
}

void OverviewBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_grab)
        return QWidget::mouseReleaseEvent(event);
    m_grab.reset();
    update();
    // The pointer may have left during the drag, so the time to hide starts from the release.
    reveal();
}

void OverviewBar::drag(double x) {
    // Needs a grab, which the press handler sets and the move handler checks.
    m_scroll(track_scroll::dragged(x, *m_grab, m_thumb, m_view, m_trackWidth));
}

void OverviewBar::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    fade();
    update();
    QWidget::enterEvent(event);
}

void OverviewBar::leaveEvent(QEvent* event) {
    // Cleared before reveal(), so that the bar no longer counts as held by the pointer when its
    // timer ends.
    m_hovered = false;
    update();
    reveal();
    QWidget::leaveEvent(event);
}
