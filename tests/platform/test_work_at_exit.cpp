#include "platform/work_queue.h"
#include "support/awaiting_chain.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

// A queue that goes just before the application, with no event loop turn between, still ends
// the chain of tasks awaiting it: their frames are freed and none of their code runs on.
namespace {

QCoro::Task<> waitOnQueue(WorkQueue& queue, Outcome* outcome) {
    FrameGuard guard{outcome};
    auto work = queue.run([]() -> Status { return success(); });
    co_await work;
    outcome->resumed = true;
}

QCoro::Task<> awaitTheWaiter(WorkQueue& queue, Outcome* outcome) {
    FrameGuard guard{outcome};
    auto waiting = waitOnQueue(queue, outcome);
    co_await waiting;
    outcome->resumed = true;
}

} // namespace

int main(int argc, char** argv) {
    Outcome outcome;
    {
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        auto queue = std::make_unique<WorkQueue>(QStringLiteral("files"));
        awaitTheWaiter(*queue, &outcome);
        queue.reset();
    }
    if (outcome.resumed || outcome.framesFreed != 2) {
        std::fprintf(stderr, "resumed %d, frames freed %d\n", outcome.resumed, outcome.framesFreed);
        return 1;
    }
    return 0;
}
