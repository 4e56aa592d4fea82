/*
 * Keeps mixed blocks as files whose names stand for their sound, so that looking for a name tells
 * whether a block has to be mixed. track() lists the files a plan plays and collects the missing
 * blocks, render() writes those, and sweep() deletes files by age and total size. The pieces
 * track() returns may name files that exist only once render() has succeeded. Track and sweep meet
 * in the modification time, which is set anew at each use.
 */
#include "video/soundtrack_cache.h"

#include "media/sound_writer.h"
#include "platform/cache_folder.h"
#include "video/soundtrack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// Blocks unused this long go; so do the oldest while the folder is larger than the limit.
constexpr int unusedDays = 7;
// Widened before the shift, as 2 << 30 doesn't fit in a 32-bit int.
constexpr qint64 byteLimit = qint64(2) << 30;

// Marks the block as used now, so that the sweep's age is the time since its last use.
void touch(const QString& path) {
    // ReadWrite keeps the contents. If the file can't be opened, its old time stays and it may be
    // swept sooner.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

} // namespace

const QString SoundtrackCache::temporaryPrefix = QStringLiteral(".morvane-soundtrack-");

SoundtrackCache::SoundtrackCache(QString folder) : m_folder(std::move(folder)) {
    m_workers.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

SoundtrackCache::~SoundtrackCache() {
    // The tasks use the folder and the stretches, so they must end before the members go.
    m_workers.waitForDone();
}

QList<PlayerEdit::Piece> SoundtrackCache::track(const CompositionPlan& plan,
                                                QList<soundtrack::Block>& missing) {
    // Seeded from the caller's list, so one list can be gathered over several plans without asking
    // for a block twice.
    QSet<QString> named;
    for (const soundtrack::Block& block : missing)
        named.insert(block.name());
    QList<PlayerEdit::Piece> pieces;
    for (soundtrack::Block& block : soundtrack::blocks(plan)) {
        const QString name = block.name(), file = m_folder + '/' + name;
        pieces.append({file, {0, double(block.frames) / soundtrack::sampleRate}});
        // The piece is already added: a repeated block plays at each of its places but is rendered
        // once.
        if (named.contains(name))
            continue;
        if (QFileInfo(file).isFile()) {
            touch(file);
            continue;
        }
        named.insert(name);
        missing.append(std::move(block));
    }
    return pieces;
}

Status SoundtrackCache::render(const QList<soundtrack::Block>& blocks,
                               const std::function<bool()>& cancelled) {
    if (!CacheFolder::make(m_folder))
        return Error::posix(EACCES, m_folder);
    std::atomic<qsizetype> next = 0;
    std::mutex mutex;
    Status outcome = success();
    QSemaphore finished;
    const int workers = std::max(1, m_workers.maxThreadCount());
    const auto failed = [&] {
        std::lock_guard lock(mutex);
        return !outcome.ok();
    };
    for (int worker = 0; worker < workers; ++worker) {
        m_workers.start([&] {
            // Taking the next index atomically gives each block to one worker. A block under way
            // is finished even after a failure or cancellation; cancelled() is called from several
            // threads at once and must allow that.
            for (qsizetype k = next++; k < blocks.size() && !cancelled() && !failed(); k = next++) {
                const soundtrack::Block& block = blocks[k];
                const Result<soundtrack::BlockMixer> mixer =
                    soundtrack::BlockMixer::of(block, m_stretches);
                const Status written =
                    mixer ? sound_writer::write(
                                m_folder + '/' + block.name(), block.frames, soundtrack::sampleRate,
                                [&](int64_t first, std::span<float> into) {
                                    mixer->fill(first, into);
                                },
                                temporaryPrefix)
                          : Status(mixer.error());
                std::lock_guard lock(mutex);
                // The first failure is kept; later ones are dropped.
                if (!written && outcome)
                    outcome = written;
            }
            finished.release();
        });
    }
    // The tasks hold references to this call's locals, so it can't return before every one has
    // released.
    finished.acquire(workers);
    // A failure is told rather than the cancellation. Blocks already written stay in the folder
    // for the next time.
    if (outcome && cancelled())
        return Error::other(QStringLiteral("Cancelled."));
    return outcome;
}

void SoundtrackCache::sweep(const QSet<QString>& inUse) {
    sweep(m_folder, inUse, QDateTime::currentDateTime().addDays(-unusedDays), byteLimit);
}

void SoundtrackCache::sweep(const QString& folder, const QSet<QString>& inUse,
                            const QDateTime& unusedSince, qint64 byteLimit) {
    const QFileInfoList blocks =
        QDir(folder).entryInfoList({QStringLiteral("*.caf")}, QDir::Files, QDir::Time);
    qint64 bytes = 0;
    for (const QFileInfo& block : blocks) {
        // Blocks in use are counted first, as they take up room but can't go. Paths are compared
        // as text, so inUse must spell the folder as it is given here.
        if (inUse.contains(block.filePath()))
            bytes += block.size();
    }
    // Newest first: what is left past the limit is the oldest.
    for (const QFileInfo& block : blocks) {
        if (inUse.contains(block.filePath()))
            continue;
        // With a limit of 100 and 40 in use, a block of 30 stays and makes 70; the next, of 50,
        // would make 120 and goes, uncounted.
        if (block.lastModified() < unusedSince || bytes + block.size() > byteLimit)
            QFile::remove(block.filePath());
        else
            bytes += block.size();
    }
}
