#pragma once

#include <QCoroTask>
#include <QObject>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <memory>

// The shared flag behind a TaskHandle; it announces a cancel so sleepers wake at once.
class TaskCancelState : public QObject {
    Q_OBJECT
public:
    std::atomic<bool> flag{false};

signals:
    void cancelled();
};

// Cancellation for a main-thread coroutine, which QCoro cannot cancel by itself: the task checks
// isCancelled() after every co_await, and a newer request cancels the handle of the older one.
// Copies share one state.
class TaskHandle {
public:
    TaskHandle() : m_state(std::make_shared<TaskCancelState>()) {}

    void cancel();
    bool isCancelled() const { return m_state->flag.load(); }
    TaskCancelState* state() const { return m_state.get(); }
    std::shared_ptr<TaskCancelState> shared() const { return m_state; }

private:
    std::shared_ptr<TaskCancelState> m_state;
};

// co_await sleepFor(d, handle): waits d of the current Clock on the event loop, cut short by a
// cancel of the handle. Gives true when the whole time passed, false when cancelled; a sleep still
// waiting when the application goes ends cancelled.
class SleepAwaiter {
public:
    SleepAwaiter(std::chrono::milliseconds duration, TaskHandle handle)
        : m_duration(duration), m_handle(std::move(handle)) {}

    bool await_ready() const { return m_handle.isCancelled(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    bool await_resume() const { return !m_handle.isCancelled(); }

private:
    std::chrono::milliseconds m_duration;
    TaskHandle m_handle;
};

inline SleepAwaiter sleepFor(std::chrono::milliseconds duration, TaskHandle handle = {}) {
    return SleepAwaiter(duration, std::move(handle));
}
