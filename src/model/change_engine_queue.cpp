// The serial queue of change steps and the delayed saving flag.
#include "model/change_engine.h"

#include "platform/task_handle.h"

using namespace std::chrono_literals;

namespace {

// Quick changes never flash a busy state: the flag waits this long for work still pending.
constexpr auto savingDelay = 150ms;

} // namespace

void ChangeEngine::enqueue(StepBody body) {
    ++m_pendingSteps;
    if (m_pendingSteps == 1 && !m_effects.isSaving())
        raiseSavingLater(this);
    m_steps.enqueue(std::move(body));
    if (m_drainingSteps)
        return;
    m_drainingSteps = true;
    // Started from the event loop, so whatever the caller changes right after appending is in
    // place before the step runs.
    QMetaObject::invokeMethod(
        this, [this] { drainSteps(); }, Qt::QueuedConnection);
}

QCoro::Task<> ChangeEngine::drainSteps() {
    while (!m_steps.isEmpty()) {
        const StepBody body = m_steps.dequeue();
        try {
            auto step = body();
            co_await step;
        } catch (...) {
            // A body reports its own failures; one that throws must not stop the steps behind it.
        }
        --m_pendingSteps;
        if (m_pendingSteps == 0 && m_effects.isSaving())
            m_effects.setSaving(false);
    }
    m_drainingSteps = false;
}

// Not cancelled when the queue drains: it looks at the counters only when it wakes, so a check
// left from an earlier busy period may raise the flag for the one running then.
QCoro::Task<> ChangeEngine::raiseSavingLater(QPointer<ChangeEngine> engine) {
    auto wait = sleepFor(savingDelay);
    co_await wait;
    if (engine && engine->m_pendingSteps > 0 && !engine->m_effects.isSaving())
        engine->m_effects.setSaving(true);
}
