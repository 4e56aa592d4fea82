#include "video/edit_playback.h"

#include "media/media_file.h"
#include "model/composition_plan.h"
#include "platform/cache_folder.h"
#include "platform/temporaries.h"
#include "video/composition_probe.h"
#include "video/soundtrack.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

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

// The files whose sound the plan plays.
QSet<QString> soundingFiles(const CompositionPlan& plan) {
    QSet<QString> files;
    for (const CompositionPiece& piece : plan.pieces) {
        if (piece.hasSound)
            files.insert(piece.file);
    }
    for (const MusicLane& lane : plan.lanes) {
        for (const LaneClip& clip : lane.clips)
            files.insert(clip.file);
    }
    return files;
}

// The edit's pictures and soundtrack. While the video's own sound can be switched off, the lanes'
// sound alone is made beside its soundtrack, as a second track, so that switching it needs no
// render.
Result<Made> render(const QString& video, const EditState& edit, SoundtrackCache& sound,
                    const RotationProxies& proxies, const std::function<bool()>& cancelled) {
    EditState heard = edit;
    heard.videoSoundOff = false;
    Result<CompositionPlan> probed = composition::probe(video, heard);
    if (!probed)
        return probed.error();
    Made made{std::move(*probed), {}, {}};
    const CompositionPlan& plan = made.plan;
    QList<soundtrack::Block> missing;
    PlayerEdit& playing = made.edit;
    playing.soundtrack = sound.track(plan, missing);
    if (plan.ownSound) {
        playing.laneSoundtrack = sound.track(soundtrack::lanesOnly(plan), missing);
        playing.ownSoundOff = edit.videoSoundOff;
    }
    const Status rendered = sound.render(missing, cancelled);
    // The sound of files this edit no longer plays is decoded again when wanted; a newer edit's
    // files are not known here.
    if (!cancelled())
        sound.stretches().keepOnly(soundingFiles(plan));
    if (!rendered)
        return rendered.error();
    playing.pieces = pictures(plan, proxies, made.missing);
    return made;
}

// The files of the edit's soundtracks.
QSet<QString> soundFiles(const PlayerEdit& edit) {
    QSet<QString> files;
    for (const QList<PlayerEdit::Piece>* track : {&edit.soundtrack, &edit.laneSoundtrack}) {
        for (const PlayerEdit::Piece& piece : *track)
            files.insert(piece.file);
    }
    return files;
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

// One edit is made at a time.
EditPlayback::EditPlayback(QString folder, QString proxyFolder)
    : m_sound(std::move(folder)), m_proxies(std::move(proxyFolder)) {
    m_pool.setMaxThreadCount(1);
}

EditPlayback::~EditPlayback() {
    ++*m_generation;
    m_pool.waitForDone();
}

QString EditPlayback::defaultFolder() {
    return CacheFolder::of(QStringLiteral("Soundtracks"));
}

QString EditPlayback::defaultProxyFolder() {
    return CacheFolder::of(QStringLiteral("Turned"));
}

void EditPlayback::prepare(const QString& video, const EditState& edit, QPointer<QObject> context,
                           Done done) {
    const int mine = ++*m_generation;
    const bool first = std::exchange(m_started, true);
    m_pool.start([=, this, generation = m_generation, sound = &m_sound, proxies = &m_proxies] {
        // What a render cut short by the end of an earlier run left behind.
        if (!first)
            Temporaries::removeLeftovers(sound->folder(), {SoundtrackCache::temporaryPrefix});
        const auto cancelled = [generation, mine] { return *generation != mine; };
        Result<Made> made = render(video, edit, *sound, *proxies, cancelled);
        if (cancelled())
            return;
        if (!made) {
            deliver(made.error(), context, done);
            return;
        }
        deliver(made->edit, context, done);
        // The edit playing until this one is installed keeps its files too.
        const QSet<QString> playing = soundFiles(made->edit);
        sound->sweep(playing + std::exchange(m_lastSound, playing));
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
