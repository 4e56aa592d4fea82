#include "video/edit_playback.h"

#include "media/encoder.h"
#include "model/composition_plan.h"
#include "platform/file_ops.h"
#include "platform/temporaries.h"
#include "video/composition_probe.h"
#include "video/soundtrack.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <mutex>

namespace {

const QString temporaryPrefix = QStringLiteral(".morvane-soundtrack-");

// What a part of a soundtrack is made from: its graph, and each input's stretch, path, size and
// modification time.
QString partName(const encoder::Job& job) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(job.graph.toUtf8());
    for (const encoder::Input& input : job.inputs) {
        const QFileInfo info(input.file);
        hash.addData(QFile::encodeName(input.file));
        hash.addData(QByteArray::number(input.from, 'f', 6));
        hash.addData(QByteArray::number(input.length, 'f', 6));
        hash.addData(QByteArray::number(info.size()));
        hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return QString::fromLatin1(hash.result().toHex().left(32)) + ".caf";
}

// Renders the job into its target through a hidden temporary file beside it.
Status renderPart(encoder::Job job, const std::function<bool()>& cancelled) {
    const QString target = job.target;
    // No extension, so that a crash's leftover keeps the form the sweep recognises.
    job.target = QFileInfo(target).path() + '/' + Temporaries::name(temporaryPrefix);
    // A container that mpv opens without analysing its streams first: an edit list opens all of
    // its files before it plays, and WAV files made that several times slower.
    job.container = "caf";
    const Status written = encoder::encode(job, cancelled);
    // Another render of the same sound may have moved its file into place first.
    const bool placed = written && fileops::moveNoReplace(job.target, target).ok();
    QFile::remove(job.target);
    if (!written)
        return written;
    if (!placed && !QFileInfo(target).isFile())
        return Error::posix(EIO, target);
    return success();
}

// Runs the jobs on up to `workers` threads of the pool and gives the first failure.
Status renderParts(const QList<encoder::Job>& jobs, QThreadPool& pool,
                   const std::function<bool()>& cancelled) {
    std::atomic<qsizetype> next = 0;
    std::mutex mutex;
    Status outcome = success();
    QSemaphore finished;
    const int workers = std::max(1, pool.maxThreadCount());
    for (int worker = 0; worker < workers; ++worker) {
        pool.start([&] {
            for (qsizetype k = next++; k < jobs.size(); k = next++) {
                const Status done = renderPart(jobs[k], cancelled);
                std::lock_guard lock(mutex);
                if (!done && outcome)
                    outcome = done;
            }
            finished.release();
        });
    }
    finished.acquire(workers);
    return outcome;
}

// The soundtrack's parts from the cache, those not there rendered first, side by side. Parts
// where nothing sounds play a stretch of one silent file.
Result<QList<PlayerEdit::Piece>> soundtrackParts(const CompositionPlan& plan, const QString& folder,
                                                 QThreadPool& pool,
                                                 const std::function<bool()>& cancelled) {
    if (!QDir().mkpath(folder))
        return Error::posix(EACCES, folder);
    QList<PlayerEdit::Piece> parts;
    QList<encoder::Job> missing;
    QSet<QString> named;
    for (const TimeRange& window : soundtrack::parts(plan)) {
        encoder::Job job = soundtrack::isSilent(plan, window)
                               ? soundtrack::silentJob(2 * soundtrack::partLength)
                               : soundtrack::job(plan, window);
        job.target = folder + '/' + partName(job);
        parts.append({job.target, {0, window.duration()}});
        if (!QFileInfo(job.target).isFile() && !named.contains(job.target)) {
            named.insert(job.target);
            missing.append(job);
        }
    }
    const Status rendered = renderParts(missing, pool, cancelled);
    if (!rendered)
        return rendered.error();
    return parts;
}

Result<PlayerEdit> render(const QString& video, const EditState& edit, const QString& folder,
                          QThreadPool& pool, const std::function<bool()>& cancelled) {
    const Result<CompositionPlan> probed = composition::probe(video, edit);
    if (!probed)
        return probed.error();
    const CompositionPlan& plan = *probed;
    Result<QList<PlayerEdit::Piece>> sound = soundtrackParts(plan, folder, pool, cancelled);
    if (!sound)
        return sound.error();
    PlayerEdit made;
    for (const CompositionPiece& piece : plan.pieces)
        made.pieces.append({piece.file, piece.source});
    made.soundtrack = std::move(*sound);
    return made;
}

} // namespace

// One edit is made at a time; its soundtrack's parts render on half the processors.
EditPlayback::EditPlayback(QString folder) : m_folder(std::move(folder)) {
    m_pool.setMaxThreadCount(1);
    m_parts.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

EditPlayback::~EditPlayback() {
    ++*m_generation;
    m_pool.waitForDone();
    m_parts.waitForDone();
}

QString EditPlayback::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/Soundtracks";
}

void EditPlayback::prepare(const QString& video, const EditState& edit, QPointer<QObject> context,
                           Done done) {
    const int mine = ++*m_generation;
    const bool first = std::exchange(m_started, true);
    m_pool.start([=, generation = m_generation, folder = m_folder, parts = &m_parts] {
        // What a render cut short by the end of an earlier run left behind.
        if (!first)
            Temporaries::removeLeftovers(folder, {temporaryPrefix});
        const auto cancelled = [&] { return *generation != mine; };
        Result<PlayerEdit> made = render(video, edit, folder, *parts, cancelled);
        if (cancelled())
            return;
        // The context may go meanwhile; the application object stays on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [made = std::move(made), context, done] {
                if (context)
                    done(made);
            },
            Qt::QueuedConnection);
    });
}
