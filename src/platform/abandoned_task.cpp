#include "platform/abandoned_task.h"

#include <QCoroTask>

#include <utility>
#include <vector>

namespace {

using Promise = QCoro::detail::TaskPromiseBase;
using AwaitingList = std::vector<std::coroutine_handle<>>;
using AwaitingMember = AwaitingList Promise::*;

// QCoro keeps a task's awaiting coroutines to itself. An explicit instantiation may name a
// private member, so this one hands out the member's pointer; a change of QCoro's member fails
// the build here rather than misbehaving.
struct AwaitingTag {};
AwaitingMember awaitingOf(AwaitingTag);

template <AwaitingMember member> struct AwaitingAccess {
    friend AwaitingMember awaitingOf(AwaitingTag) { return member; }
};
template struct AwaitingAccess<&Promise::mAwaitingCoroutines>;

} // namespace

void abandonTask(std::coroutine_handle<> task) {
    // Every Task<T> promise starts with its base, at the place the base's own promise would be.
    const auto typed = std::coroutine_handle<Promise>::from_address(task.address());
    Promise& promise = typed.promise();
    // The parents go first: destroying a parent destroys the task object it holds of this task.
    const AwaitingList parents = std::exchange(promise.*awaitingOf(AwaitingTag{}), {});
    for (const std::coroutine_handle<> parent : parents)
        abandonTask(parent);
    // A frame has two owners, its task object and the running coroutine; the second to let go
    // frees it.
    if (promise.setDestroyHandle())
        typed.destroy();
}
