#include "core/image_pipeline.h"
#include "support/awaiting_chain.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

// An image request still being decoded when the application goes ends the chain of tasks
// waiting for it: their frames are freed, none of their code runs on, and the answer that comes
// after the application is posted nowhere.
namespace {

QCoro::Task<> waitForImage(ImagePipeline& pipeline, Outcome* outcome) {
    FrameGuard guard{outcome};
    auto loading = pipeline.load(QStringLiteral("/photos/slow.jpg"));
    co_await loading;
    outcome->resumed = true;
}

} // namespace

int main(int argc, char** argv) {
    Outcome outcome;
    std::atomic<bool> decoding{false};
    std::atomic<bool> released{false};
    const ImagePipeline::Decode slow = [&](const QString&, int, std::stop_token) {
        decoding = true;
        while (!released)
            QThread::msleep(1);
        return std::optional<DecodedPhoto>();
    };
    {
        ImagePipeline pipeline(slow, slow);
        {
            auto app = std::make_unique<QCoreApplication>(argc, argv);
            waitForImage(pipeline, &outcome);
            while (!decoding)
                QThread::msleep(1);
        }
        released = true;
    }
    if (outcome.resumed || outcome.framesFreed != 1) {
        std::fprintf(stderr, "resumed %d, frames freed %d\n", outcome.resumed, outcome.framesFreed);
        return 1;
    }
    return 0;
}
