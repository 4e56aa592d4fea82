/*
 * Holds an action back until the given video is open with a duration above zero. If that is
 * already so, run() calls it at once; otherwise an object owned by the model checks again after
 * changes, up to a time limit. Success and giving up share m_done, so only the first takes effect.
 */
#include "ui/common/after_video_loads.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/open_video.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/clock.h"

#include <QFileInfo>

namespace {

QString standardized(const QString& path) {
    // Symbolic links are not resolved, so a link and its target count as different videos.
    return QFileInfo(path).absoluteFilePath();
}

// The open video, when it is the one asked for.
OpenVideo* openVideo(GalleryModel& model, const QString& video) {
    OpenVideo* open = model.editing().video();
    return open && standardized(open->url()) == standardized(video) ? open : nullptr;
}

} // namespace

void AfterVideoLoads::run(GalleryModel& model, const QString& video, std::function<void()> action) {
    if (const OpenVideo* open = openVideo(model, video); open && open->sourceDuration() > 0)
        return action();
    if (!openVideo(model, video))
        model.browsing().open(video, HistoryStep::newStep);
    new AfterVideoLoads(model, video, std::move(action));
}

AfterVideoLoads::AfterVideoLoads(GalleryModel& model, QString video, std::function<void()> action)
    : QObject(&model), m_model(model), m_video(std::move(video)), m_action(std::move(action)) {
    // Looked at after each burst of changes, once the model has settled.
    connect(&model.editing(), &VideoEditing::willChange, this, [this] {
        QMetaObject::invokeMethod(this, &AfterVideoLoads::look, Qt::QueuedConnection);
    });
    Clock::current().callAfter(std::chrono::milliseconds(waitLimit), this, [this] { giveUp(); });
    // The video may already have loaded or failed, with no further change to trigger a check.
    look();
}

void AfterVideoLoads::look() {
    if (m_done)
        return;
    const OpenVideo* open = openVideo(m_model, m_video);
    if (open && open->failed())
        return giveUp();
    if (!open || open->sourceDuration() <= 0)
        return;
    // Set before the action runs, since its own edits can queue another look(), which would run it
    // twice.
    m_done = true;
    m_action();
    deleteLater();
}

void AfterVideoLoads::giveUp() {
    if (std::exchange(m_done, true))
        return;
    m_model.view().notify(tr("The video isn\u2019t ready yet"),
                          QStringLiteral("exclamationmark.triangle"), false, std::nullopt);
    deleteLater();
}
