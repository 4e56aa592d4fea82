#pragma once

#include "platform/abandoned_task.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Where a queue's result arrives, on the awaiting thread. The main thread's arrivals go with the
// application: one of a queue already gone is delivered then, ending its chain.
class WorkArrival : public QObject {
public:
    explicit WorkArrival(std::shared_ptr<const std::atomic<bool>> open);

    bool queueOpen() const { return m_open->load(); }

private:
    std::shared_ptr<const std::atomic<bool>> m_open;
};

// GCC 12 destroys a temporary with a non-trivial destructor twice when it sits in a co_await
// expression (a lambda with captures, a QString argument). Make the awaiter a named local first:
//     auto work = queue.run([path] { ... });
//     Result<T> result = co_await work;
//
// co_await queue.run(body): runs body on the queue's thread and resumes the awaiting coroutine on
// its own thread with body's Result. The work always runs to its end, also when the awaiting
// task no longer cares. Once the queue is gone the awaiting coroutine is never resumed: the queue
// belongs to the object whose state the coroutine would touch next, and that object is gone too.
// The coroutine ends instead, with every task awaiting it (abandonTask), also when the
// application goes before the end is delivered.
template <class T> class WorkAwaiter {
public:
    WorkAwaiter(QThreadPool* pool, std::shared_ptr<const std::atomic<bool>> open,
                std::function<Result<T>()> body)
        : m_pool(pool), m_open(std::move(open)), m_body(std::move(body)),
          m_result(std::make_shared<std::optional<Result<T>>>()) {}

    bool await_ready() const { return false; }

    template <class Promise> void await_suspend(std::coroutine_handle<Promise> awaiting) {
        static_assert(std::derived_from<Promise, QCoro::detail::TaskPromiseBase>,
                      "queued work is awaited by a QCoro::Task");
        auto* arrival = new WorkArrival(m_open);
        m_pool->start([body = std::move(m_body), result = m_result, arrival, awaiting] {
            *result = runCatching(body);
            QMetaObject::invokeMethod(
                arrival,
                [arrival, awaiting] {
                    arrival->deleteLater();
                    if (arrival->queueOpen())
                        awaiting.resume();
                    else
                        abandonTask(awaiting);
                },
                Qt::QueuedConnection);
        });
    }

    Result<T> await_resume() { return std::move(**m_result); }

private:
    static Result<T> runCatching(const std::function<Result<T>()>& body) {
        // No exception may cross a thread; one that escapes is turned into an error value.
        try {
            return body();
        } catch (const std::exception& e) {
            return Error::other(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            return Error::other(QStringLiteral("Unexpected failure"));
        }
    }

    QThreadPool* m_pool;
    std::shared_ptr<const std::atomic<bool>> m_open;
    std::function<Result<T>()> m_body;
    std::shared_ptr<std::optional<Result<T>>> m_result;
};

// A serial queue: one thread, work items run one at a time in the order they were submitted.
class WorkQueue {
public:
    explicit WorkQueue(const QString& name) {
        m_pool.setMaxThreadCount(1);
        m_pool.setObjectName(name);
        m_pool.setExpiryTimeout(-1);
    }
    ~WorkQueue() {
        m_open->store(false);
        m_pool.waitForDone();
    }
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    template <class F> auto run(F&& body) {
        using R = std::invoke_result_t<F>;
        using T = std::remove_cvref_t<decltype(std::declval<R>().value())>;
        return WorkAwaiter<T>(&m_pool, m_open, std::function<Result<T>()>(std::forward<F>(body)));
    }

private:
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(true);
};
