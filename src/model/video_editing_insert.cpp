// Another video, or a photo made into a short movie, put into the open video's timeline: read
// off the main thread first, then placed by one rule as one step.
#include "model/video_editing.h"

#include "core/gallery_scanner.h"
#include "core/motion.h"
#include "model/edit_timeline.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/view_state.h"

namespace {

QString addVideoName() {
    return QString::fromUtf8(QT_TRANSLATE_NOOP("GalleryModel", "Add Video"));
}

// The list with the new segment at the time: at the end when near it, else placed by the rule
// that paste follows too. None without segments.
std::optional<QList<Segment>> inserting(const Segment& added, QList<Segment> list, double time) {
    if (!list.isEmpty() &&
        time >= timeline::startOfSegment(list, int(list.size())) - timeline::edgeSnap) {
        list.append(added);
        return list;
    }
    return timeline::placing(std::move(list), added, time);
}

// Where the segment of the id starts; none when the list lacks it.
std::optional<double> startOf(const QList<Segment>& list, const QUuid& id) {
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            return timeline::startOfSegment(list, i);
    }
    return std::nullopt;
}

} // namespace

void VideoEditing::insertMedia(const QString& url, std::optional<double> at) {
    if (GalleryScanner::isVideo(url))
        return insertVideo(url, at, true);
    if (!GalleryScanner::isMedia(url))
        return;
    m_model.projects().addToProject({url});
    if (!m_reader)
        return;
    m_reader->stillMovie(url, this,
                         [this, url, at, kept = QPointer<OpenVideo>(m_video.get()),
                          hadVideo = m_video != nullptr](const Result<MediaReader::Still>& still) {
                             if (!still)
                                 return m_model.view().notify(
                                     tr("This photo couldn\u2019t be added to the timeline"),
                                     QStringLiteral("photo"), false, std::nullopt);
                             const bool same =
                                 hadVideo ? m_video && m_video.get() == kept.get() : !m_video;
                             if (same)
                                 insertFile(still->movie, at, Photo{url, still->photo});
                         });
}

void VideoEditing::insertVideo(const QString& url, std::optional<double> at, bool remember) {
    if (!m_video || !GalleryScanner::isVideo(url))
        return;
    if (remember)
        m_model.projects().addToProject({url});
    insertFile(url, at, std::nullopt);
}

// The time is taken now; where it falls is decided with the segments as they are once read.
void VideoEditing::insertFile(const QString& url, std::optional<double> at,
                              const std::optional<Photo>& photo) {
    if (!m_video || !GalleryScanner::isVideo(url) || !m_reader)
        return;
    const double time = at.value_or(m_video->duration());
    m_reader->readFacts(url, this,
                        [this, url, time, photo, kept = QPointer<OpenVideo>(m_video.get())](
                            std::optional<MediaReader::Facts> facts) {
                            if (facts && m_video && m_video.get() == kept.get())
                                insertRead(url, time, *facts, photo);
                        });
}

// A piece of another file keeps that file's stamp, a still movie its photo's.
void VideoEditing::insertRead(const QString& url, double at, const MediaReader::Facts& facts,
                              const std::optional<Photo>& photo) {
    const bool own = url == m_video->url();
    Segment added{own ? std::nullopt : std::optional(url), TimeRange{0, facts.duration},
                  own ? std::nullopt : std::optional(facts.duration)};
    if (!own) {
        added.stamp = photo ? photo->stamp : facts.stamp;
        added.photo = photo ? std::optional(photo->path) : std::nullopt;
    }
    if (m_video->edit().videoAudioMuted) {
        // The inserted file's sound joins the detached sound, starting where its picture does.
        editState(addVideoName(), [&](EditState state) -> std::optional<EditState> {
            const double length =
                timeline::startOfSegment(state.segments, int(state.segments.size()));
            if (std::optional<QList<Segment>> placed = inserting(added, state.segments, at))
                state.segments = std::move(*placed);
            AudioClip sound;
            sound.url = url;
            sound.source = TimeRange{0, facts.duration};
            sound.start = startOf(state.segments, added.id).value_or(std::min(at, length));
            sound.detached = true;
            sound.stamp = added.soundStamp();
            state.audio.append(sound);
            return state;
        });
        m_video->selectSegment(added.id);
    } else {
        editSequence(addVideoName(), added.id,
                     [&](const QList<Segment>& list) { return inserting(added, list, at); });
    }
    if (!m_isEditingVideo)
        withMotion(Motion::smooth(), [this] { setEditingVideo(true); });
}
