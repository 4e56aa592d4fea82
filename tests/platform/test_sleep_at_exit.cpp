#include "platform/task_handle.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>

// A sleep still waiting when the application goes must end its coroutine, woken as cancelled,
// so the coroutine's frame and what it holds are freed rather than left suspended.
namespace {

struct Outcome {
    bool resumed = false;
    bool wholeTime = true;
    bool frameFreed = false;
};

struct FrameGuard {
    Outcome* outcome;
    ~FrameGuard() { outcome->frameFreed = true; }
};

QCoro::Task<> sleepLong(Outcome* outcome) {
    FrameGuard guard{outcome};
    auto sleep = sleepFor(std::chrono::hours(1));
    const bool whole = co_await sleep;
    outcome->resumed = true;
    outcome->wholeTime = whole;
}

} // namespace

int main(int argc, char** argv) {
    Outcome outcome;
    {
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        sleepLong(&outcome);
        QCoreApplication::processEvents();
    }
    if (!outcome.resumed || outcome.wholeTime || !outcome.frameFreed) {
        std::fprintf(stderr, "resumed %d, whole time %d, frame freed %d\n", outcome.resumed,
                     outcome.wholeTime, outcome.frameFreed);
        return 1;
    }
    return 0;
}
