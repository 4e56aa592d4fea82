/*
 * Lays a widget in the window colour over a page and lets its opacity run from 1 to 0, which looks
 * like the page fading in. fadeIn replaces a cover still running; the cover then follows the
 * page's size and stacking through an event filter and deletes itself when its animation ends.
 */
#include "ui/viewer/fade_cover.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

FadeCover* FadeCover::fadeIn(QWidget& page, const Animation& motion) {
    // Leaves at most one cover on the page, which is what lets remainingOn take the first it
    // finds.
    delete page.findChild<FadeCover*>(QString(), Qt::FindDirectChildrenOnly);
    return new FadeCover(page, motion);
}

FadeCover::FadeCover(QWidget& page, const Animation& motion)
    : QWidget(&page), m_animation(new QVariantAnimation(this)) {
    // The page under the cover can be clicked while it still fades in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(page.rect());
    raise();
    show();
    page.installEventFilter(this);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->setEasingCurve(motion.easing);
    m_animation->setDuration(static_cast<int>(motion.duration.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    m_animation->start();
}

std::chrono::milliseconds FadeCover::remainingOn(const QWidget& page) {
    const auto* cover = page.findChild<FadeCover*>(QString(), Qt::FindDirectChildrenOnly);
    if (!cover)
        return std::chrono::milliseconds(0);
    const QVariantAnimation* animation = cover->m_animation;
    // With a duration of 200 ms and 150 ms gone, 50 ms remain. A cover that has finished but is
    // not yet deleted gives zero.
    return std::chrono::milliseconds(std::max(0, animation->duration() - animation->currentTime()));
}

double FadeCover::opacity() const {
    return m_animation->currentValue().toDouble();
}

// It covers the page as the page changes size, and stays over what the page gains meanwhile.
bool FadeCover::eventFilter(QObject* watched, QEvent* event) {
    // The events are only observed: the page still gets them, as the base class does not filter
    // them out.
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded &&
                 static_cast<QChildEvent*>(event)->child() != this)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

// The colour behind the page is the one it inherits for its window.
void FadeCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity());
    painter.fillRect(rect(), palette().color(QPalette::Window));
}
