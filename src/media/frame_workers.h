#pragma once

#include "media/frame_grabber.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A request for frames that can be called off: workers stop at their next frame and nothing more
// is delivered. Copies share one state.
class FrameJob {
public:
    FrameJob() : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() { m_cancelled->store(true); }
    bool isCancelled() const { return m_cancelled->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// Grabs frames of videos on a pool of threads, each worker with decoders of its own, and hands
// the pictures to the main thread. A request's times are sorted and, once its first decoder is
// open and tells what its pictures take, split into as many runs as fit the workers' budget side
// by side (at most one for each thread, or as many as it may use), each grabbed in rising order by
// one decoder: sparse times cost a keyframe or a short decode each, dense ones a single pass
// through the file. Runs of requests made at once wait for one another within the budget, so a
// strip of a 4K video takes three decoders where one of a 1080p video takes up to 14. Sharp single
// frames go to a worker of their own, which keeps its decoder open for the next one, so they never
// wait behind a storyboard.
class FrameWorkers {
public:
    // What the decoders of runs side by side may hold of decoded pictures. A run alone always
    // decodes, whatever its pictures take.
    static constexpr qint64 defaultPictureBudget = qint64(256) << 20;
    // The pictures a decoder holds at once, counted against the budget: those it refers to and
    // reorders, the one it decodes into and the grabber's one ahead.
    static constexpr int picturesPerDecoder = 6;

    struct Request {
        QString path;
        QList<double> times;
        // Each picture fits this box.
        QSize box;
        // How far a frame may lie from its time, in seconds; 0 for the frame shown at it.
        double tolerance = 0;
        // At most this many decoders side by side; 0 for one per thread of the pool.
        int runs = 0;
        // One frame wanted soon, on the worker of its own.
        bool sharp = false;
    };
    // The picture for times[index]; a null image when that frame could not be made.
    using Delivery = std::function<void(int index, const QImage& image)>;

    explicit FrameWorkers(int threads = QThreadPool::globalInstance()->maxThreadCount(),
                          qint64 pictureBudget = defaultPictureBudget);
    // Calls off every request and waits for the workers.
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Grabs the frames. Each is delivered on context's thread in the order of times, then done is
    // called; neither after the job is cancelled or the context is gone. Requests given one job
    // are called off together.
    FrameJob grab(Request request, QObject* context, Delivery delivery,
                  std::function<void()> done = {}, FrameJob job = {});

    // Requests begun and not yet delivered to the end or dropped.
    int unanswered() const { return m_unanswered->load(); }
    // The most that runs side by side have counted against the budget so far.
    qint64 mostPictureBytes() const;

private:
    struct Sharp;
    class Budget;

    QThreadPool m_bulk;
    QThreadPool m_sharp;
    std::shared_ptr<Sharp> m_sharpGrabber;
    std::shared_ptr<Budget> m_budget;
    std::shared_ptr<std::atomic<int>> m_unanswered = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
};
