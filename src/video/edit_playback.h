#pragma once

#include "video/edit_renderer.h"
#include "video/rotation_proxies.h"
#include "video/soundtrack_cache.h"

#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Makes edits playable on mpv: every file the edit uses must open through the safe opener (a
// file named like a video that holds an edit list or a playlist is refused, so it can't bring
// other sources into the edit list), the edit becomes its composition plan, and the plan's sound
// is rendered into soundtrack parts kept in the cache folder, each under a name made of
// everything it was made from, so that the same sound is rendered once, however the parts move
// on the timeline. The lanes' sound alone is made beside it, for switching the video's own sound
// off without a render. Pieces stored turned otherwise than the first picture play as they are at
// first and, once their turned copies are made, the edit is given again with the copies. A newer
// request ends an older one's work.
class EditPlayback final : public EditRenderer {
public:
    // Soundtracks go into folder and turned copies into proxyFolder, each made when missing.
    explicit EditPlayback(QString folder = defaultFolder(),
                          QString proxyFolder = defaultProxyFolder());
    ~EditPlayback() override;

    void prepare(const QString& video, const EditState& edit, QPointer<QObject> context,
                 Done done) override;

    // The soundtracks' folder and the turned copies' in the user's cache.
    static QString defaultFolder();
    static QString defaultProxyFolder();

private:
    SoundtrackCache m_sound;
    // The soundtrack files of the edit given last; touched on the worker only.
    QSet<QString> m_lastSound;
    bool m_started = false;
    std::shared_ptr<std::atomic<int>> m_generation = std::make_shared<std::atomic<int>>(0);
    QThreadPool m_pool;
    RotationProxies m_proxies;
};
