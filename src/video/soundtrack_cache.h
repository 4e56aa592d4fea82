#pragma once

#include "media/player.h"
#include "media/sound_stretches.h"
#include "model/composition_plan.h"
#include "platform/error.h"
#include "video/soundtrack_blocks.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>

// The soundtracks of the edits that play, as blocks (soundtrack_blocks.h) kept in a folder of the
// user's cache: a block already there is played as it is, the missing ones are mixed side by side
// on half the processors. The folder is swept of the blocks no edit in use plays: those unused
// for a while, and the oldest while the folder is larger than a limit. Blocks while it works: on
// a worker only.
class SoundtrackCache {
public:
    explicit SoundtrackCache(QString folder);
    ~SoundtrackCache();

    // The blocks of the plan's sound as the player plays them; those not in the folder yet are
    // added to missing, each once.
    QList<PlayerEdit::Piece> track(const CompositionPlan& plan, QList<soundtrack::Block>& missing);
    // Mixes and writes the blocks; stops at the first failure or once cancelled.
    Status render(const QList<soundtrack::Block>& blocks, const std::function<bool()>& cancelled);
    // Sweeps the folder, sparing the files named in inUse.
    void sweep(const QSet<QString>& inUse);

    // Removes from the folder the blocks outside inUse last written before `unusedSince`, then the
    // oldest of the others while the folder's blocks take more than byteLimit; hidden temporaries
    // and other names stay.
    static void sweep(const QString& folder, const QSet<QString>& inUse,
                      const QDateTime& unusedSince, qint64 byteLimit);

    QString folder() const { return m_folder; }
    SoundStretches& stretches() { return m_stretches; }

    static const QString temporaryPrefix;

private:
    QString m_folder;
    SoundStretches m_stretches;
    QThreadPool m_workers;
};
