#pragma once

#include <coroutine>

// Ends a task suspended for good (what it waits for will never come) together with every task
// awaiting it, and those awaiting them: no more of their code runs, and each frame is destroyed
// as soon as no task object holds it. A task object still held keeps its frame, and through it
// the frames it awaits, until it goes. Only for coroutines of QCoro::Task; main thread, or the
// thread the tasks run on.
void abandonTask(std::coroutine_handle<> task);
