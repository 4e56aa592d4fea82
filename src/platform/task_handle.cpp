#include "platform/task_handle.h"

#include "platform/clock.h"

void TaskHandle::cancel() {
    if (!m_state->flag.exchange(true))
        emit m_state->cancelled();
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> awaiting) {
    // The context lives on the awaiting thread; whichever of timeout and cancel comes first
    // resumes the coroutine, once, from the event loop.
    auto* context = new QObject;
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
}
