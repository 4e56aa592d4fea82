// The commands for the open video that are not edits: the editor's toggle, the arrows, skips,
// speed and cancelling a cut.
#include "model/video_editing.h"

#include "core/motion.h"
#include "core/preference.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "platform/beep.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace {

// Asked of Qt at each call and not kept, so arrow() follows a double-click time that changes while
// the program runs.
std::chrono::milliseconds doubleClickInterval() {
    return std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

} // namespace

void VideoEditing::toggleVideoEditing() {
    if (!m_video)
        return;
    if (m_isEditingVideo) {
        // A cut that was begun but not finished does not outlive the editor. It is canceled before
        // the editor closes, with its own message.
        if (m_video->cutStart())
            cancelCut();
        withMotion(Motion::smooth(), [this] { setEditingVideo(false); });
        return;
    }
    // A video that can't be played has nothing to edit: no editor, and no project for it. One
    // still loading is edited once it has loaded, unless a second press called that off.
    if (m_video->failed())
        return Beep::play();
    if (m_video->sourceDuration() <= 0) {
        // A source duration of 0 counts as still loading. The flag is answered by loadSettled(),
        // not here.
        m_editWhenLoaded = !m_editWhenLoaded;
        return;
    }
    startEditing();
}

// Callers must have checked that m_video is set, since its URL is read without a test.
void VideoEditing::startEditing() {
    withMotion(Motion::smooth(), [this] { setEditingVideo(true); });
    m_model.projects().startProject(m_video->url());
}

// The press that waits for the load has its answer once the video loaded or failed.
void VideoEditing::loadSettled() {
    if (!m_editWhenLoaded || !m_video)
        return;
    if (m_video->failed()) {
        m_editWhenLoaded = false;
        return Beep::play();
    }
    // Neither failed nor of known length: the flag stays set, so a later call can still answer the
    // press.
    if (m_video->sourceDuration() <= 0)
        return;
    m_editWhenLoaded = false;
    if (!m_isEditingVideo)
        startEditing();
}

// The first press skips at once instead of waiting to see whether a second follows. A second press
// in the same direction within the double-click time navigates instead. With an interval of 400
// ms, presses at 0, 300 and 500 ms skip, navigate and skip.
void VideoEditing::arrow(bool forward, std::optional<std::chrono::milliseconds> pressed) {
    const int step = forward ? 1 : -1;
    if (!m_video || !m_video->engaged())
        return m_model.browsing().navigate(step);
    const ArrowPress press{forward, Clock::current().now(), pressed};
    if (m_lastArrow && m_lastArrow->forward == forward) {
        // The events' own times are compared only if both presses carry one. Otherwise both clock
        // times are used, because the two kinds may count from different origins and must not be
        // mixed.
        const Clock::TimePoint::duration since =
            press.pressed && m_lastArrow->pressed
                ? Clock::TimePoint::duration(*press.pressed - *m_lastArrow->pressed)
                : press.time - m_lastArrow->time;
        if (since < doubleClickInterval()) {
            // Forgotten so that a third quick press starts a new pair instead of navigating again.
            m_lastArrow.reset();
            return m_model.browsing().navigate(step);
        }
    }
    m_lastArrow = press;
    skipVideo(forward, false);
}

void VideoEditing::skipVideo(bool forward, bool doubleClick) {
    const QString& key = doubleClick ? Preference::doubleClickSeek : Preference::arrowSeek;
    const qint64 seconds = Preference::seekSeconds(key);
    if (m_video)
        m_video->skip(double(forward ? seconds : -seconds));
}

void VideoEditing::setSpeed(float speed) {
    // Kept even without a video, and changeSpeed() steps from this value.
    setPlaybackSpeed(speed);
    if (m_video)
        m_video->setSpeed(speed);
    const QString symbol = speed < 1   ? QStringLiteral("tortoise")
                           : speed > 1 ? QStringLiteral("hare")
                                       : QStringLiteral("speedometer");
    m_model.view().notify(Preference::speedLabel(speed), symbol, false, std::nullopt);
}

void VideoEditing::changeSpeed(int step) {
    const qsizetype at = Preference::speeds.indexOf(m_playbackSpeed);
    // A speed that is not in the list has no neighbours to step to, so either direction goes back
    // to 1.
    if (at < 0)
        return setSpeed(1);
    // With five speeds, a step of 1 from index 4 is clamped back to 4 and beeps, while a step of 5
    // from index 2 lands on 4.
    const qsizetype target = std::clamp<qsizetype>(at + step, 0, Preference::speeds.size() - 1);
    if (target == at)
        return Beep::play();
    setSpeed(Preference::speeds.at(target));
}

void VideoEditing::cancelCut() {
    if (!m_video || !m_video->cutStart())
        return;
    withMotion(Motion::snappy(), [this] { m_video->setCutStart(std::nullopt); });
    // Matches cut starts of every source, unlike forgetEdit(), which compares the source too.
    dropEntries(
        [](const Change& change) { return std::holds_alternative<Change::CutStart>(change.kind); },
        false);
    m_model.view().notify(tr("Cut canceled"), QStringLiteral("xmark"), false, std::nullopt);
}
