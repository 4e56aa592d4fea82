#include "platform/coalescer.h"

Coalescer::Coalescer(std::function<void()> action, QObject* parent)
    : QObject(parent), m_action(std::move(action)) {}

void Coalescer::trigger() {
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &Coalescer::flush, Qt::QueuedConnection);
}

void Coalescer::flush() {
    if (!m_pending)
        return;
    // Cleared first, so that a change made by the action queues a new refresh.
    m_pending = false;
    m_action();
}
