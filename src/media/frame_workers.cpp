#include "media/frame_workers.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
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

    void grabAll(FrameGrabber* grabber, const QList<Target>& some) const {
        for (const Target& target : some) {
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

// The times sorted, each with its place in the request.
QList<Target> sorted(const QList<double>& times) {
    QList<Target> targets;
    for (int i = 0; i < times.size(); ++i)
        targets.append({i, times[i]});
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target& a, const Target& b) { return a.time < b.time; });
    return targets;
}

// Sorted targets cut into runs of nearly equal length.
QList<QList<Target>> split(const QList<Target>& targets, int runs) {
    QList<QList<Target>> cut;
    const qsizetype count = std::clamp<qsizetype>(runs, 1, std::max<qsizetype>(targets.size(), 1));
    for (qsizetype run = 0; run < count; ++run)
        cut.append(targets.mid(run * targets.size() / count,
                               (run + 1) * targets.size() / count - run * targets.size() / count));
    return cut;
}

} // namespace

// The picture memory that the bulk runs' decoders take side by side. A request is cut into runs
// only once its first decoder is open and tells what its pictures take: as many runs as fit the
// budget side by side, at most one for each thread. Opening a video decodes its first pictures,
// so a run takes its share before it opens: that of its video, once a run has opened it, else
// the whole budget until its own open tells. A run that would go beyond the budget waits until
// the runs before it have given theirs back, looking every little while whether it was called off
// meanwhile.
class FrameWorkers::Budget {
public:
    explicit Budget(qint64 limit) : m_limit(limit) {}

    // Grabs all the run's targets, cut into at most `most` runs on the pool, the first on this
    // thread.
    static void plan(const std::shared_ptr<Budget>& budget, const Run& whole, int most,
                     QThreadPool& pool) {
        const bool alone = most <= 1 || whole.targets.size() <= 1;
        budget->grab(whole, alone ? FrameGrabber::Threads::all : FrameGrabber::Threads::one,
                     [&](qint64 bytes) {
                         const int fit = int(std::clamp<qint64>(budget->m_limit / bytes, 1, most));
                         const QList<QList<Target>> cut = split(whole.targets, fit);
                         for (qsizetype i = 1; i < cut.size(); ++i) {
                             auto part = std::make_shared<Run>(whole);
                             part->targets = cut[i];
                             pool.start([budget, part] {
                                 budget->grab(*part, FrameGrabber::Threads::one, {});
                             });
                         }
                         return cut.first();
                     });
    }

    qint64 most() {
        const std::lock_guard lock(m_mutex);
        return m_most;
    }

private:
    // The run on a decoder of its own, once there is room for its pictures; the decoder is closed
    // before they are given back. When given, share learns what a decoder takes and gives the
    // targets this one grabs; the others are left to the runs it starts.
    void grab(const Run& run, FrameGrabber::Threads threads,
              const std::function<QList<Target>(qint64)>& share) {
        const QString& path = run.request.path;
        qint64 bytes = take(path, run);
        if (bytes == 0)
            return;
        Result<FrameGrabber> opened = FrameGrabber::open(path, threads);
        if (!opened) {
            give(bytes);
            run.grabAll(nullptr, run.targets);
            return;
        }
        std::optional<FrameGrabber> grabber(std::move(*opened));
        const qint64 decoder = grabber->pictureBytes() * picturesPerDecoder;
        bytes = settle(path, bytes, decoder);
        run.grabAll(&*grabber, share ? share(decoder) : run.targets);
        grabber.reset();
        give(bytes);
    }

    // What the run holds once there is room, or 0 when it was called off while it waited.
    qint64 take(const QString& path, const Run& run) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            const auto known = m_known.constFind(path);
            const qint64 bytes = known == m_known.constEnd() ? m_limit : *known;
            if (m_held == 0 || m_held + bytes <= m_limit) {
                m_held += bytes;
                return bytes;
            }
            if (run.stopped())
                return 0;
            m_given.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    // Holds what the open decoder's pictures take instead of what was taken for it.
    qint64 settle(const QString& path, qint64 taken, qint64 bytes) {
        {
            const std::lock_guard lock(m_mutex);
            m_known.insert(path, bytes);
            m_held += bytes - taken;
            m_most = std::max(m_most, m_held);
        }
        m_given.notify_all();
        return bytes;
    }

    void give(qint64 bytes) {
        {
            const std::lock_guard lock(m_mutex);
            m_held -= bytes;
        }
        m_given.notify_all();
    }

    const qint64 m_limit;
    std::mutex m_mutex;
    std::condition_variable m_given;
    qint64 m_held = 0;
    qint64 m_most = 0;
    // What a decoder of each video opened so far takes.
    QHash<QString, qint64> m_known;
};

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

FrameWorkers::FrameWorkers(int threads, qint64 pictureBudget)
    : m_sharpGrabber(std::make_shared<Sharp>()), m_budget(std::make_shared<Budget>(pictureBudget)) {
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
    auto run = std::make_shared<Run>(Run{request, sorted(request.times), job, m_closing, collector,
                                         QPointer(context), mailbox()});
    if (request.sharp) {
        m_sharp.start([run, sharp = m_sharpGrabber] {
            run->grabAll(sharp->open(run->request.path), run->targets);
        });
        return job;
    }
    const int most = request.runs > 0 ? std::min(request.runs, m_bulk.maxThreadCount())
                                      : m_bulk.maxThreadCount();
    m_bulk.start([run, most, budget = m_budget, pool = &m_bulk] {
        if (!run->stopped())
            Budget::plan(budget, *run, most, *pool);
    });
    return job;
}

qint64 FrameWorkers::mostPictureBytes() const {
    return m_budget->most();
}
