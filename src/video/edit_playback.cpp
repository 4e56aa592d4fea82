#include "video/edit_playback.h"

#include "media/encoder.h"
#include "media/media_file.h"
#include "model/composition_plan.h"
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

#include <algorithm>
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
                const Status done = encoder::encodeInPlace(jobs[k], temporaryPrefix, cancelled);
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

// The parts of a plan's soundtrack as they will be in the cache; those not there yet, each once,
// go to the missing jobs. Parts where nothing sounds play a stretch of one silent file.
QList<PlayerEdit::Piece> soundtrackParts(const CompositionPlan& plan, const QString& folder,
                                         QSet<QString>& named, QList<encoder::Job>& missing) {
    QList<PlayerEdit::Piece> parts;
    for (const TimeRange& window : soundtrack::parts(plan)) {
        encoder::Job job = soundtrack::isSilent(plan, window)
                               ? soundtrack::silentJob(2 * soundtrack::partLength)
                               : soundtrack::job(plan, window);
        job.target = folder + '/' + partName(job);
        // A container that mpv opens without analysing its streams first: an edit list opens all
        // of its files before it plays, and WAV files made that several times slower.
        job.container = "caf";
        parts.append({job.target, {0, window.duration()}});
        if (!named.contains(job.target) && !QFileInfo(job.target).isFile()) {
            named.insert(job.target);
            missing.append(job);
        }
    }
    return parts;
}

// The clockwise degrees the first picture says to turn it by, which mpv applies to every piece.
int frameRotation(const CompositionPlan& plan) {
    const auto first = std::ranges::find_if(plan.pieces, &CompositionPiece::hasVideo);
    return first == plan.pieces.end() ? 0 : first->rotation;
}

// A copy is played once the safe opener takes it; one it refuses goes, to be made again.
bool isPlayable(const QString& copy) {
    if (!QFileInfo(copy).isFile())
        return false;
    if (MediaFile::open(copy, MediaFile::Probe::header))
        return true;
    QFile::remove(copy);
    return false;
}

// The pieces' pictures. One stored turned otherwise than the first picture plays its turned copy
// when that is made; until then it plays as it is, and its copy is missing.
QList<PlayerEdit::Piece> pictures(const CompositionPlan& plan, const RotationProxies& proxies,
                                  QList<RotationProxies::Request>& missing) {
    const int rotation = frameRotation(plan);
    QList<PlayerEdit::Piece> pieces;
    for (const CompositionPiece& piece : plan.pieces) {
        if (!piece.hasVideo || piece.rotation == rotation) {
            pieces.append({piece.file, piece.source, piece.rotation});
            continue;
        }
        const QString copy = proxies.target(piece.file, piece.source, rotation);
        if (isPlayable(copy)) {
            pieces.append({copy, {0, piece.length()}, rotation});
            continue;
        }
        pieces.append({piece.file, piece.source, piece.rotation});
        missing.append({piece.file, piece.source, rotation, copy});
    }
    return pieces;
}

// An edit made playable, and the turned copies it still lacks.
struct Made {
    CompositionPlan plan;
    PlayerEdit edit;
    QList<RotationProxies::Request> missing;
};

// The edit's pictures and soundtrack. While the video's own sound can be switched off, the lanes'
// sound alone is made too, so that switching it off needs no render; while it is off, the
// soundtrack with it is made too when every part of it is at hand, else switching it back on
// waits for its render.
Result<Made> render(const QString& video, const EditState& edit, const QString& folder,
                    QThreadPool& pool, const RotationProxies& proxies,
                    const std::function<bool()>& cancelled) {
    if (!QDir().mkpath(folder))
        return Error::posix(EACCES, folder);
    EditState heard = edit;
    heard.videoSoundOff = false;
    Result<CompositionPlan> probed = composition::probe(video, heard);
    if (!probed)
        return probed.error();
    Made made{std::move(*probed), {}, {}};
    const CompositionPlan& plan = made.plan;
    QSet<QString> named;
    QList<encoder::Job> missing;
    PlayerEdit& playing = made.edit;
    playing.soundtrack = soundtrackParts(plan, folder, named, missing);
    if (plan.ownSound) {
        playing.laneSoundtrack =
            soundtrackParts(soundtrack::lanesOnly(plan), folder, named, missing);
        playing.ownSoundOff = edit.videoSoundOff;
    }
    const auto plays = [](const QList<PlayerEdit::Piece>& track, const encoder::Job& job) {
        return std::ranges::any_of(
            track, [&](const PlayerEdit::Piece& part) { return part.file == job.target; });
    };
    if (playing.ownSoundOff && std::ranges::any_of(missing, [&](const auto& job) {
            return plays(playing.soundtrack, job);
        })) {
        playing.soundtrack = std::exchange(playing.laneSoundtrack, {});
        playing.ownSoundOff = false;
        missing.removeIf([&](const encoder::Job& job) { return !plays(playing.soundtrack, job); });
    }
    if (Status rendered = renderParts(missing, pool, cancelled); !rendered)
        return rendered.error();
    playing.pieces = pictures(plan, proxies, made.missing);
    return made;
}

// The context may go meanwhile; the application object stays on the main thread.
void deliver(Result<PlayerEdit> made, QPointer<QObject> context, const EditRenderer::Done& done) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [made = std::move(made), context, done] {
            if (context)
                done(made);
        },
        Qt::QueuedConnection);
}

} // namespace

// One edit is made at a time; its soundtrack's parts render on half the processors.
EditPlayback::EditPlayback(QString folder, QString proxyFolder)
    : m_folder(std::move(folder)), m_proxies(std::move(proxyFolder)) {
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

QString EditPlayback::defaultProxyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/Turned";
}

void EditPlayback::prepare(const QString& video, const EditState& edit, QPointer<QObject> context,
                           Done done) {
    const int mine = ++*m_generation;
    const bool first = std::exchange(m_started, true);
    m_pool.start(
        [=, generation = m_generation, folder = m_folder, parts = &m_parts, proxies = &m_proxies] {
            // What a render cut short by the end of an earlier run left behind.
            if (!first)
                Temporaries::removeLeftovers(folder, {temporaryPrefix});
            const auto cancelled = [generation, mine] { return *generation != mine; };
            Result<Made> made = render(video, edit, folder, *parts, *proxies, cancelled);
            if (cancelled())
                return;
            if (!made) {
                deliver(made.error(), context, done);
                return;
            }
            deliver(made->edit, context, done);
            // Once the copies are made, the edit plays again with them.
            proxies->want(made->missing, [=, plan = made->plan, shown = made->edit] {
                QList<RotationProxies::Request> missing;
                PlayerEdit turned = shown;
                turned.pieces = pictures(plan, *proxies, missing);
                if (!cancelled() && turned != shown)
                    deliver(turned, context, done);
            });
        });
}
