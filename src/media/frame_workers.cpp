#include "media/frame_workers.h"

#include <QPointer>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <utility>

namespace {

// Gathers a request's pictures on the context's thread and hands them on in the order asked.
class Collector {
public:
    Collector(int count, FrameWorkers::Delivery delivery, std::function<void()> done, FrameJob job,
              std::shared_ptr<std::atomic<int>> unanswered)
        : m_results(count), m_delivery(std::move(delivery)), m_done(std::move(done)),
          m_job(std::move(job)), m_unanswered(std::move(unanswered)) {}
    ~Collector() { finish(); }

    void arrive(int index, const QImage& image) {
        if (m_finished)
            return;
        if (index >= 0)
            m_results[index] = image;
        while (m_next < m_results.size() && m_results[m_next] && !m_job.isCancelled()) {
            const QImage next = *std::exchange(m_results[m_next], QImage());
            m_delivery(m_next++, next);
        }
        if (m_job.isCancelled()) {
            finish();
        } else if (m_next == m_results.size()) {
            if (m_done)
                m_done();
            finish();
        }
    }

private:
    void finish() {
        if (!std::exchange(m_finished, true))
            m_unanswered->fetch_sub(1);
    }

    QList<std::optional<QImage>> m_results;
    qsizetype m_next = 0;
    FrameWorkers::Delivery m_delivery;
    std::function<void()> m_done;
    FrameJob m_job;
    std::shared_ptr<std::atomic<int>> m_unanswered;
    bool m_finished = false;
};

struct Target {
    int index = 0;
    double time = 0;
};

// What one decoder grabs, in rising order, and where the pictures go.
struct Run {
    FrameWorkers::Request request;
    QList<Target> targets;
    FrameJob job;
    std::shared_ptr<const std::atomic<bool>> closing;
    std::shared_ptr<Collector> collector;
    QPointer<QObject> context;
    std::shared_ptr<QObject> mailbox;

    bool stopped() const { return job.isCancelled() || closing->load(); }

    // Through the mailbox, never to the context itself: the context may be deleted on its own
    // thread between a worker's look at it and the post, and a post to a deleted object crashes.
    // Whether it is still there is asked on its thread.
    void send(int index, const QImage& image) const {
        if (!context)
            return;
        QMetaObject::invokeMethod(
            mailbox.get(),
            [collector = collector, context = context, index, image] {
                if (context)
                    collector->arrive(index, image);
            },
            Qt::QueuedConnection);
    }

    void grabAll(FrameGrabber* grabber) const {
        for (const Target& target : targets) {
            if (stopped())
                return;
            QImage image;
            if (grabber) {
                Result<QImage> made = grabber->frame(target.time, request.box, request.tolerance);
                if (made)
                    image = *made;
            }
            send(target.index, image);
        }
    }
};

// An object on the calling thread that takes the runs' posts for it and goes, on that thread,
// once the last run holding it is done. It is let go by a post behind theirs: a deletion posted
// from the worker could jump ahead of them (a loop that sends only the deletions waiting, as
// QTest::qWait does), and the posts of a deleted object are dropped, frames and all.
std::shared_ptr<QObject> mailbox() {
    return {new QObject, [](QObject* box) {
                QMetaObject::invokeMethod(box, &QObject::deleteLater, Qt::QueuedConnection);
            }};
}

// The times sorted, each with its place in the request, cut into runs of nearly equal length.
QList<QList<Target>> split(const QList<double>& times, int runs) {
    QList<Target> sorted;
    for (int i = 0; i < times.size(); ++i)
        sorted.append({i, times[i]});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Target& a, const Target& b) { return a.time < b.time; });
    QList<QList<Target>> cut;
    const qsizetype count = std::clamp<qsizetype>(runs, 1, std::max<qsizetype>(sorted.size(), 1));
    for (qsizetype run = 0; run < count; ++run)
        cut.append(sorted.mid(run * sorted.size() / count,
                              (run + 1) * sorted.size() / count - run * sorted.size() / count));
    return cut;
}

} // namespace

// The sharp worker's decoder, kept open for the next frame of the same video.
struct FrameWorkers::Sharp {
    QString path;
    std::optional<FrameGrabber> grabber;

    FrameGrabber* open(const QString& wanted) {
        if (path != wanted || !grabber) {
            path = wanted;
            Result<FrameGrabber> opened = FrameGrabber::open(wanted, FrameGrabber::Threads::all);
            grabber = opened ? std::optional<FrameGrabber>(std::move(*opened)) : std::nullopt;
        }
        return grabber ? &*grabber : nullptr;
    }
};

FrameWorkers::FrameWorkers(int threads) : m_sharpGrabber(std::make_shared<Sharp>()) {
    m_bulk.setMaxThreadCount(std::max(threads, 1));
    m_bulk.setObjectName(QStringLiteral("app.morvane.frames"));
    m_sharp.setMaxThreadCount(1);
    m_sharp.setObjectName(QStringLiteral("app.morvane.preview"));
}

FrameWorkers::~FrameWorkers() {
    m_closing->store(true);
    m_bulk.waitForDone();
    m_sharp.waitForDone();
}

FrameJob FrameWorkers::grab(Request request, QObject* context, Delivery delivery,
                            std::function<void()> done, FrameJob job) {
    m_unanswered->fetch_add(1);
    auto collector = std::make_shared<Collector>(int(request.times.size()), std::move(delivery),
                                                 std::move(done), job, m_unanswered);
    if (request.times.isEmpty()) {
        QMetaObject::invokeMethod(
            context, [collector] { collector->arrive(-1, {}); }, Qt::QueuedConnection);
        return job;
    }
    const int runs = request.sharp      ? 1
                     : request.runs > 0 ? std::min(request.runs, m_bulk.maxThreadCount())
                                        : m_bulk.maxThreadCount();
    const QList<QList<Target>> cut = split(request.times, runs);
    // Decoders side by side take one thread each; a lone one takes what it likes.
    const auto threads = cut.size() > 1 ? FrameGrabber::Threads::one : FrameGrabber::Threads::all;
    const std::shared_ptr<QObject> box = mailbox();
    for (const QList<Target>& targets : cut) {
        auto run = std::make_shared<Run>(
            Run{request, targets, job, m_closing, collector, QPointer(context), box});
        if (request.sharp) {
            m_sharp.start(
                [run, sharp = m_sharpGrabber] { run->grabAll(sharp->open(run->request.path)); });
            continue;
        }
        m_bulk.start([run, threads] {
            if (run->stopped())
                return;
            Result<FrameGrabber> grabber = FrameGrabber::open(run->request.path, threads);
            run->grabAll(grabber ? &*grabber : nullptr);
        });
    }
    return job;
}
