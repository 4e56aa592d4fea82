// The editing part: the open video made and dropped, each video's edit recorded and played, and
// the playhead passed on to views at the screen's rate.
#include "model/video_editing.h"

#include "core/motion.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/edit_store.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "platform/settings.h"

#include <algorithm>

namespace {

// One screen frame: views hear of the playhead at most this often.
constexpr auto playheadFrame = std::chrono::milliseconds(16);

// The pieces made of photos, one for each movie.
QList<Segment> stillsOf(const EditState& edit) {
    QList<Segment> stills;
    for (const Segment& segment : edit.segments) {
        const bool known = std::ranges::any_of(
            stills, [&](const Segment& still) { return still.url == segment.url; });
        if (segment.photo && segment.url && !known)
            stills.append(segment);
    }
    return stills;
}

} // namespace

VideoEditing::VideoEditing(GalleryModel& model)
    : m_model(model), m_store(std::make_unique<EditStore>(Settings::current())) {}

VideoEditing::~VideoEditing() = default;

void VideoEditing::leaveVideo() {
    dropCutStarts();
    closeVideo();
    setSelectedClipID(std::nullopt);
    setEditingVideo(false);
}

void VideoEditing::closeVideo() {
    if (!m_video)
        return;
    m_video->tearDown();
    setVideo(nullptr);
}

void VideoEditing::openVideo(const QString& url) {
    if (!m_makeVideo)
        return;
    setVideo(m_makeVideo(url, m_playbackSpeed, sequence(url)));
    restoreStoredEdit(url);
}

// The file's stamp is read off the main thread; an edit made in this run meanwhile, or another
// video shown, wins over the stored edit. It comes back as a start, not as a step to undo.
QCoro::Task<> VideoEditing::restoreStoredEdit(QString url) {
    auto reading = m_store->readStamp(url);
    const Result<FileStamp> stamp = co_await reading;
    if (!stamp)
        co_return;
    const std::optional<EditState> stored = m_store->opened(url, *stamp);
    if (stored)
        remakeStills(url, *stored, stillsOf(*stored));
}

// A movie made of another version of the photo is left unused: that piece's photo has changed.
// One made elsewhere than the piece names is where the piece's movie now is, for every stored
// edit.
void VideoEditing::remakeStills(const QString& url, EditState edit, QList<Segment> stills) {
    if (stills.isEmpty() || !m_reader)
        return restore(url, edit);
    const Segment still = stills.takeFirst();
    m_reader->stillMovie(*still.photo, this,
                         [this, url, edit, stills, still](const Result<MediaReader::Still>& made) {
                             if (!made || made->photo != still.stamp || made->movie == still.url)
                                 return remakeStills(url, edit, stills);
                             m_store->moved(*still.url, made->movie);
                             remakeStills(url, edit.withFileMoved(*still.url, made->movie), stills);
                         });
}

void VideoEditing::restore(const QString& url, const EditState& edit) {
    if (m_sequences.contains(url) || !m_video || m_video->url() != url)
        return;
    if (m_video->apply(edit, false))
        m_sequences.insert(url, edit);
}

void VideoEditing::setVideo(std::shared_ptr<OpenVideo> video) {
    if (m_video)
        disconnect(m_video.get(), nullptr, this, nullptr);
    m_editWhenLoaded = false;
    publish(this, m_video, std::move(video));
    if (!m_video)
        return;
    connect(m_video.get(), &OpenVideo::willChange, this, &VideoEditing::willChange);
    // willChange comes before the change: the load's outcome is read on the next turn.
    connect(m_video.get(), &OpenVideo::willChange, this, [this] {
        if (m_editWhenLoaded)
            m_loadWatch.trigger();
    });
    connect(m_video.get(), &OpenVideo::playheadMoved, this, &VideoEditing::playheadMoved);
}

// The start mark of a clip cut belongs to the video that was shown.
void VideoEditing::dropCutStarts() {
    dropEntries(
        [](const Change& change) { return std::holds_alternative<Change::CutStart>(change.kind); });
}

// A stack without a matching entry is left unwritten.
void VideoEditing::dropEntries(const std::function<bool(const Change&)>& matches, bool bothStacks) {
    for (const bool undo : {true, false}) {
        if (!undo && !bothStacks)
            continue;
        const QList<Change>& stack =
            undo ? m_model.changes().undoStack() : m_model.changes().redoStack();
        if (std::none_of(stack.cbegin(), stack.cend(), matches))
            continue;
        QList<Change> kept = stack;
        kept.removeIf(matches);
        if (undo)
            m_model.changes().setUndoStack(std::move(kept));
        else
            m_model.changes().setRedoStack(std::move(kept));
    }
}

std::optional<EditState> VideoEditing::sequence(const QString& url) const {
    const auto found = m_sequences.constFind(url);
    return found == m_sequences.cend() ? std::nullopt : std::optional<EditState>(*found);
}

void VideoEditing::record(const QString& url, const EditState& state) {
    m_sequences.insert(url, state);
    const bool open = m_video && m_video->url() == url;
    m_store->put(url, state, open ? m_video->sourceDuration() : 0);
}

// Undo and redo restore a state that was applied before, so the open video takes it as it is.
void VideoEditing::applyEdit(const EditState& state, const QString& url) {
    record(url, state);
    if (m_video && m_video->url() == url)
        withMotion(Motion::snappy(), [&] { m_video->apply(state, true); });
}

void VideoEditing::remapSequences(const QString& from, const QString& to) {
    if (m_copiedSegment && m_copiedSegment->url == from)
        m_copiedSegment->url = to;
    for (EditState& state : m_sequences)
        state = state.withFileMoved(from, to);
    m_store->moved(from, to);
    if (const auto kept = m_sequences.constFind(from); kept != m_sequences.cend()) {
        const EditState state = *kept;
        m_sequences.remove(from);
        m_sequences.insert(to, state);
    }
    if (!m_video)
        return;
    const std::optional<EditState> playing = sequence(m_video->url());
    if (playing && *playing != m_video->edit())
        m_video->apply(*playing, true);
}

void VideoEditing::zoomTimeline(double factor) {
    setTimelineZoomRequest(TimelineZoomRequest(factor));
}

// The first move after a quiet frame goes out at once; moves within the frame that follows are
// folded into one send at its end, which carries the playhead as it is then.
void VideoEditing::playheadMoved() {
    if (m_playheadDue)
        return;
    const Clock::TimePoint now = Clock::current().now();
    if (!m_playheadSent || now - *m_playheadSent >= playheadFrame) {
        sendPlayhead();
        return;
    }
    m_playheadDue = true;
    const auto rest =
        std::chrono::ceil<std::chrono::milliseconds>(playheadFrame - (now - *m_playheadSent));
    Clock::current().callAfter(rest, this, [this] { sendPlayhead(); });
}

void VideoEditing::sendPlayhead() {
    m_playheadDue = false;
    m_playheadSent = Clock::current().now();
    if (m_video)
        emit playheadChanged(m_video->playhead());
}
