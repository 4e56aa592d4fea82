#include "platform/coalescer.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const QEvent::Type runEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Below the priority that widgets' repaint requests are posted with.
constexpr int afterPaintPriority = Qt::LowEventPriority - 1;

} // namespace

Coalescer::Coalescer(std::function<void()> action, QObject* parent, Turn turn)
    : QObject(parent), m_action(std::move(action)), m_turn(turn) {}

void Coalescer::trigger() {
    if (m_pending)
        return;
    m_pending = true;
    if (m_turn == Turn::afterPaint) {
        QCoreApplication::postEvent(this, new QEvent(runEvent), afterPaintPriority);
        return;
    }
    QMetaObject::invokeMethod(this, &Coalescer::flush, Qt::QueuedConnection);
}

bool Coalescer::event(QEvent* event) {
    if (event->type() != runEvent)
        return QObject::event(event);
    flush();
    return true;
}

void Coalescer::flush() {
    if (!m_pending)
        return;
    // Cleared first, so that a change made by the action queues a new refresh.
    m_pending = false;
    m_action();
}
