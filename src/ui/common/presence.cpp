/*
 * Keeps a target and a progress, and reports the progress to listeners as one reused animation
 * moves it or as a jump sets it.
 */
#include "ui/common/presence.h"

#include <QVariantAnimation>

Presence::Presence(QObject* parent) : QObject(parent), m_animation(new QVariantAnimation(this)) {
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        emit progressChanged(m_progress);
    });
}

void Presence::follow(bool shown, const Animation& motion) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    const Animation resolved = Motion::resolved(motion);
    m_animation->stop();
    // Starting from the present progress avoids a leap when the direction turns: reversed at 0.4,
    // it runs from 0.4 to 0 over the full duration.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    m_animation->setEasingCurve(resolved.easing);
    m_animation->setDuration(static_cast<int>(resolved.duration.count()));
    m_animation->start();
}

void Presence::jump(bool shown) {
    // Stopped first, or a running animation would overwrite the new progress.
    m_animation->stop();
    m_shown = shown;
    m_progress = shown ? 1.0 : 0.0;
    emit progressChanged(m_progress);
}
