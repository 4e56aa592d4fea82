#include "platform/task_handle.h"

#include "platform/clock.h"
#include "platform/exit_parent.h"

#include <utility>

namespace {

// The parent of the main thread's sleeps. It goes with the application, and each sleep still
// waiting then is woken as cancelled, so its coroutine runs to its end and frees its frame
// instead of staying suspended past the process's last event.
QObject* mainThreadSleeps = nullptr;

void endMainThreadSleeps() {
    // Taken first: a coroutine woken here that sleeps again must not join a parent being deleted.
    delete std::exchange(mainThreadSleeps, nullptr);
}

QObject* sleepParent() {
    return parentEndingWithApp(mainThreadSleeps, endMainThreadSleeps);
}

} // namespace

void TaskHandle::cancel() {
    if (!m_state->flag.exchange(true))
        emit m_state->cancelled();
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> awaiting) {
    // The context lives on the awaiting thread; whichever of timeout and cancel comes first
    // resumes the coroutine, once, from the event loop.
    auto* context = new QObject(sleepParent());
    auto resumed = std::make_shared<bool>(false);
    auto finish = [context, awaiting, resumed] {
        if (*resumed)
            return;
        *resumed = true;
        context->deleteLater();
        awaiting.resume();
    };
    Clock::current().callAfter(m_duration, context, finish);
    QObject::connect(m_handle.state(), &TaskCancelState::cancelled, context, finish,
                     Qt::QueuedConnection);
    QObject::connect(context, &QObject::destroyed, [state = m_handle.shared(), awaiting, resumed] {
        if (*resumed)
            return;
        *resumed = true;
        state->flag.store(true);
        awaiting.resume();
    });
}
