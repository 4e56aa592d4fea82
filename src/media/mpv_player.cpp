#include "media/mpv_player.h"

#include "media/keyframe_times.h"
#include "media/mpv_frames.h"
#include "platform/allocator.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <mpv/client.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

enum Reply : quint64 {
    noReply,
    durationReply,
    frameReply,
    pauseReply,
    seekReply,
    loadReply,
    shownReply
};
enum Observed : quint64 {
    timeObserved = 1,
    pauseObserved,
    rateObserved,
    audioObserved,
    endObserved
};

// Runs work on a worker and then, on the calling thread, then with its result, unless the player
// is gone by then.
template <class Work, class Then> void offThread(MpvPlayer* player, Work work, Then then) {
    auto* context = new QObject; // on the player's thread; the answer frees it
    QPointer<MpvPlayer> self(player);
    QThreadPool::globalInstance()->start([context, self, work, then] {
        auto result = work();
        QMetaObject::invokeMethod(
            context,
            [context, self, then, result] {
                context->deleteLater();
                if (self)
                    then(*self, result);
            },
            Qt::QueuedConnection);
    });
}

mpv_node stringNode(const char* text) {
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = const_cast<char*>(text);
    return node;
}

// The RGB picture of a raw screenshot's answer.
QImage frameImage(const mpv_node& result) {
    if (result.format != MPV_FORMAT_NODE_MAP)
        return {};
    int64_t width = 0, height = 0, stride = 0;
    const mpv_byte_array* data = nullptr;
    for (int i = 0; i < result.u.list->num; ++i) {
        const char* key = result.u.list->keys[i];
        const mpv_node& value = result.u.list->values[i];
        if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, "w") == 0)
            width = value.u.int64;
        else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, "h") == 0)
            height = value.u.int64;
        else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, "stride") == 0)
            stride = value.u.int64;
        else if (value.format == MPV_FORMAT_BYTE_ARRAY && std::strcmp(key, "data") == 0)
            data = value.u.ba;
    }
    if (!data || width <= 0 || height <= 0 || stride < width * 4 ||
        static_cast<int64_t>(data->size) < stride * height)
        return {};
    return QImage(static_cast<const uchar*>(data->data), static_cast<int>(width),
                  static_cast<int>(height), static_cast<qsizetype>(stride), QImage::Format_RGB32)
        .copy();
}

} // namespace

namespace {

// The player that opened a file last on each core: only it may send commands.
QHash<const void*, QPointer<MpvPlayer>>& coreOwners() {
    static QHash<const void*, QPointer<MpvPlayer>> owners;
    return owners;
}

// The playlist entry a load's answer names.
std::optional<int64_t> loadedEntry(const mpv_node& result) {
    if (result.format != MPV_FORMAT_NODE_MAP)
        return std::nullopt;
    for (int i = 0; i < result.u.list->num; ++i) {
        const mpv_node& value = result.u.list->values[i];
        if (value.format == MPV_FORMAT_INT64 &&
            std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0)
            return value.u.int64;
    }
    return std::nullopt;
}

// An edit's sound goes out at one rate and layout, so that nothing in it restarts the output.
constexpr const char* editOutput = "audio-samplerate=48000,audio-channels=stereo";

// One piece of an edit list: the path in the form that counts its bytes, so that no character of
// a file name can end the piece or start another source.
QByteArray editPiece(const PlayerEdit::Piece& piece) {
    const QByteArray path = QFile::encodeName(piece.file);
    return '%' + QByteArray::number(path.size()) + '%' + path + ',' +
           QByteArray::number(piece.source.start, 'f', 6) + ',' +
           QByteArray::number(piece.source.duration(), 'f', 6);
}

// The soundtrack first, so that its sound is the first audio track, and the lanes' sound alone
// second, each a stream of its own, then the pictures.
QByteArray editList(const PlayerEdit& edit) {
    QByteArrayList parts;
    for (const QList<PlayerEdit::Piece>* stream : {&edit.soundtrack, &edit.laneSoundtrack}) {
        for (const PlayerEdit::Piece& piece : *stream)
            parts.append(editPiece(piece));
        if (!stream->isEmpty())
            parts.append("!new_stream");
    }
    for (const PlayerEdit::Piece& piece : edit.pieces)
        parts.append(editPiece(piece));
    return "edl://" + parts.join(';');
}

// The starts of the pieces whose rotation differs from the piece's before.
std::vector<double> turns(const std::optional<PlayerEdit>& edit) {
    std::vector<double> starts;
    if (!edit)
        return starts;
    double start = 0;
    for (qsizetype k = 0; k < edit->pieces.size(); ++k) {
        if (k > 0 && edit->pieces[k].rotation != edit->pieces[k - 1].rotation)
            starts.push_back(start);
        start += edit->pieces[k].source.duration();
    }
    return starts;
}

// Piece starts are where mpv's times land, give or take its rounding.
constexpr double pieceMargin = 0.001;

// The clockwise degrees the file of the piece playing at the time says to turn its picture by.
int rotationAt(const PlayerEdit& edit, double seconds) {
    double end = 0;
    for (const PlayerEdit::Piece& piece : edit.pieces) {
        end += piece.source.duration();
        if (seconds < end - pieceMargin)
            return piece.rotation;
    }
    return edit.pieces.isEmpty() ? 0 : edit.pieces.last().rotation;
}

// Whether the core's picture turns each frame as its file says. The OpenGL renderer does; mpv's
// software renderer claims to but can't, and aborts the process on such a frame. While no picture
// has found out the machine's renderer, the one to come may be the software one.
bool pictureTurnsFrames() {
    return MpvFrames::renderer() == MpvFrames::Renderer::openGL;
}

// The video filter that turns a picture by the clockwise degrees, none for 0.
QByteArray turningFilter(int rotation) {
    switch (rotation) {
    case 90:
        return "lavfi=[transpose=clock]";
    case 180:
        return "lavfi=[hflip,vflip]";
    case 270:
        return "lavfi=[transpose=cclock]";
    default:
        return {};
    }
}

// The audio track of the soundtrack that plays.
int64_t soundtrackTrack(const PlayerEdit& edit) {
    return edit.ownSoundOff && !edit.laneSoundtrack.isEmpty() ? 2 : 1;
}

} // namespace

MpvPlayer::MpvPlayer(Sound sound, QObject* parent) : Player(parent), m_sound(sound) {}

// The file this player left on the core closes, unless another player's file replaced it.
MpvPlayer::~MpvPlayer() {
    if (!ownsCore())
        return;
    command({"stop"});
    // The closed file's decode buffers stay in the heaps the decoder's threads used, until the
    // trims the players hold back run.
    trimHeapsSoon();
}

bool MpvPlayer::ownsCore() const {
    return m_handle && coreOwners().value(m_handle->core()) == this;
}

void MpvPlayer::open(const QString& path) {
    if (m_opening || m_handle || m_failed)
        return;
    m_opening = true;
    offThread(
        this,
        [path, sound = m_sound] {
            return isLocalRegularFile(path) ? MpvClient::make(sound) : std::shared_ptr<MpvClient>();
        },
        [path](MpvPlayer& player, const std::shared_ptr<MpvClient>& handle) {
            player.opened(handle, path);
        });
    offThread(
        this, [path] { return readVideoHeader(path); },
        [](MpvPlayer& player, const VideoHeader& header) { player.headerRead(header); });
}

void MpvPlayer::headerRead(const VideoHeader& header) {
    m_keyframes = header.keyframes;
    m_fileRotation = header.rotation;
    if (std::exchange(m_loadWaitsForHeader, false))
        load(m_path);
}

void MpvPlayer::opened(std::shared_ptr<MpvClient> handle, const QString& path) {
    m_opening = false;
    if (!handle) {
        fail();
        return;
    }
    m_handle = std::move(handle);
    coreOwners().insert(m_handle->core(), this);
    mpv_handle* mpv = m_handle->get();
    mpv_set_wakeup_callback(
        mpv,
        [](void* data) {
            // On one of mpv's threads: only ask the main thread to look, once per burst.
            auto* self = static_cast<MpvPlayer*>(data);
            if (!self->m_wakeupPosted.exchange(true))
                QMetaObject::invokeMethod(self, &MpvPlayer::drain, Qt::QueuedConnection);
        },
        this);
    mpv_observe_property(mpv, timeObserved, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, pauseObserved, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, rateObserved, "speed", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, audioObserved, "aid", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, endObserved, "eof-reached", MPV_FORMAT_FLAG);
    // The core keeps what the player before left set; this file starts from this player's state.
    applyState();
    loadOnceDrawn(path);
}

// A picture widget that is about to draw the core gets to attach first, for a while: the load
// starts as soon as it has.
void MpvPlayer::loadOnceDrawn(const QString& path) {
    auto started = std::make_shared<bool>(false);
    const auto loadOnce = [this, path, started] {
        if (!std::exchange(*started, true))
            load(path);
    };
    MpvClient::whenLoadsMayStart(m_sound, this, loadOnce);
    if (!*started)
        QTimer::singleShot(pictureWait, this, loadOnce);
}

// References to other files are forbidden for the file alone: set for the whole core, the option
// would also refuse the edit lists the application makes itself. A picture that can't turn frames
// itself has the file's turned by a filter, so the load waits for the file's rotation.
void MpvPlayer::load(const QString& path) {
    m_path = path;
    if (!pictureTurnsFrames() && !m_fileRotation) {
        m_loadWaitsForHeader = true;
        return;
    }
    loadSource(QFile::encodeName(path),
               "access-references=no" + turning(m_fileRotation.value_or(0)));
}

// The options of a load whose picture turns by the clockwise degrees: none while the core's picture
// turns frames itself, else the rotation files say ignored and a filter turning by the degrees.
QByteArray MpvPlayer::turning(int rotation) {
    if (pictureTurnsFrames()) {
        m_turnedBy.reset();
        return {};
    }
    m_turnedBy = rotation;
    const QByteArray filter = turningFilter(rotation);
    return ",video-rotate=no,vf=%" + QByteArray::number(filter.size()) + '%' + filter;
}

// An edit turned by a filter plays a piece of another rotation once its filter turns by that.
void MpvPlayer::turnFor(double seconds) {
    if (!m_turnedBy || !m_loadingEdit || !m_edit || !ownsCore())
        return;
    const int rotation = rotationAt(*m_edit, seconds);
    if (std::exchange(*m_turnedBy, rotation) == rotation)
        return;
    const QByteArray filter = turningFilter(rotation);
    const char* text = filter.constData();
    mpv_set_property_async(m_handle->get(), noReply, "vf", MPV_FORMAT_STRING, &text);
}

void MpvPlayer::loadSource(const QByteArray& source, const QByteArray& options) {
    m_entry.reset();
    const char* keys[] = {"name", "url", "flags", "options"};
    mpv_node values[] = {stringNode("loadfile"), stringNode(source.constData()),
                         stringNode("replace"), stringNode(options.constData())};
    mpv_node_list list{4, values, const_cast<char**>(keys)};
    mpv_node node{};
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    mpv_command_node_async(m_handle->get(), loadReply, &node);
}

void MpvPlayer::replace(const std::optional<PlayerEdit>& edit, double at, bool running) {
    if (!m_loaded || !ownsCore())
        return;
    m_running = running;
    setFlag("pause", !running, pauseReply);
    // The edit playing has both soundtracks: the switch is a change of track, where it plays.
    if (edit && m_edit && !m_reloading && edit->sameSources(*m_edit)) {
        m_edit = edit;
        int64_t track = soundtrackTrack(*edit);
        mpv_set_property_async(m_handle->get(), noReply, "aid", MPV_FORMAT_INT64, &track);
        return;
    }
    m_edit = edit;
    m_position = at;
    m_reloading = true;
    m_loadingEdit = edit.has_value();
    m_turns = turns(edit);
    m_showingEdit = false;
    m_seeking = true;
    m_pendingSeek.reset();
    const QByteArray start = "start=" + QByteArray::number(at, 'f', 6);
    if (edit)
        loadSource(editList(*edit), start + ",aid=" + QByteArray::number(soundtrackTrack(*edit)) +
                                        ',' + editOutput + turning(rotationAt(*edit, at)));
    else
        loadSource(QFile::encodeName(m_path),
                   start + ",access-references=no" + turning(m_fileRotation.value_or(0)));
}

void MpvPlayer::applyState() {
    setRate(m_rate);
    setMuted(m_muted);
    setEnd(m_end);
    if (m_running)
        setFlag("pause", false, pauseReply);
}

void MpvPlayer::start(float rate) {
    m_running = true;
    setRate(rate);
    setFlag("pause", false, pauseReply);
}

void MpvPlayer::pause() {
    m_running = false;
    setFlag("pause", true, pauseReply);
}

void MpvPlayer::setRate(float rate) {
    m_rate = rate;
    if (!ownsCore())
        return;
    double value = rate;
    mpv_set_property_async(m_handle->get(), noReply, "speed", MPV_FORMAT_DOUBLE, &value);
}

void MpvPlayer::seek(double seconds, double tolerance) {
    if (!m_loaded)
        return;
    if (m_reloading) {
        m_position = seconds;
        m_pendingSeek = {seconds, tolerance};
        return;
    }
    // A keyframe within the tolerance is shown as it is decoded; an exact seek into it would also
    // wait for the frame after it, to be sure the keyframe is the one the time falls in. The
    // keyframes are the file's, so an edit's seeks are exact.
    const double target =
        tolerance > 0 && !m_loadingEdit ? tolerantTarget(m_keyframes, seconds, tolerance) : seconds;
    m_position = seconds;
    m_seeking = true;
    ++m_seekRequests;
    turnFor(target);
    const QByteArray time = QByteArray::number(target, 'f', 6);
    command({"seek", time.constData(), target != seconds ? "absolute+keyframes" : "absolute+exact"},
            seekReply);
}

void MpvPlayer::setEnd(std::optional<double> seconds) {
    m_end = seconds;
    if (!ownsCore())
        return;
    const QByteArray value = seconds ? QByteArray::number(*seconds, 'f', 6) : "none";
    const char* text = value.constData();
    mpv_set_property_async(m_handle->get(), noReply, "end", MPV_FORMAT_STRING, &text);
}

void MpvPlayer::setMuted(bool muted) {
    m_muted = muted;
    setFlag("mute", muted);
}

void MpvPlayer::takeFrame(std::function<void(QImage)> done) {
    m_frameWaiters.push_back(std::move(done));
    if (!m_seeking && m_loaded)
        grabFrame();
}

void MpvPlayer::grabFrame() {
    if (m_grabbing || m_frameWaiters.empty())
        return;
    m_grabbing = true;
    command({"screenshot-raw", "video"}, frameReply);
}

void MpvPlayer::setFlag(const char* name, bool value, quint64 reply) {
    if (!ownsCore())
        return;
    int flag = value ? 1 : 0;
    if (reply == pauseReply)
        ++m_pauseRequests;
    mpv_set_property_async(m_handle->get(), reply, name, MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::command(std::initializer_list<const char*> arguments, quint64 reply) {
    if (!ownsCore())
        return;
    std::vector<const char*> list(arguments);
    list.push_back(nullptr);
    mpv_command_async(m_handle->get(), reply, list.data());
}

void MpvPlayer::drain() {
    m_wakeupPosted = false;
    // The handle may go while an event is handled (a failure's signal can end the player's use).
    const std::shared_ptr<MpvClient> handle = m_handle;
    if (!handle)
        return;
    for (;;) {
        const mpv_event* event = mpv_wait_event(handle->get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        this->handle(*event);
    }
}

// Events about files other than this player's own are the core's other business.
void MpvPlayer::handle(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        m_startedEntry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        if (isCurrent())
            property(event);
        break;
    case MPV_EVENT_FILE_LOADED:
        if (isCurrent())
            fileLoaded();
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == durationReply) {
            const auto* reply = static_cast<const mpv_event_property*>(event.data);
            const bool known = event.error >= 0 && reply->format == MPV_FORMAT_DOUBLE;
            m_duration = known ? *static_cast<const double*>(reply->data) : std::nan("");
            reportLoaded();
        } else if (event.reply_userdata == shownReply && event.error >= 0) {
            shownAt(*static_cast<const mpv_event_property*>(event.data));
        }
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.reply_userdata == pauseReply && --m_pauseRequests == 0)
            askShownTime();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (isCurrent())
            restarted();
        break;
    case MPV_EVENT_COMMAND_REPLY:
        replied(event);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (m_entry && end->playlist_entry_id == *m_entry &&
            (end->reason == MPV_END_FILE_REASON_ERROR || !m_loaded))
            fail();
        break;
    }
    default:
        break;
    }
}

// A play or pause asked for while the file was loading may have reached the core before the file
// did; the file plays as asked last.
void MpvPlayer::fileLoaded() {
    setFlag("pause", !m_running, pauseReply);
    mpv_get_property_async(m_handle->get(), durationReply, "duration", MPV_FORMAT_DOUBLE);
}

// The first frame, or the frame a seek or a new source went to, whose time is then asked for: mpv
// may have told it while the seek was still on its way. A restart before the latest seek was
// taken belongs to an earlier one. The file's first frame leaves the playhead at the start.
void MpvPlayer::restarted() {
    if (!m_shown) {
        m_shown = true;
        reportLoaded();
    }
    if (m_reloading) {
        m_reloading = false;
        m_showingEdit = m_loadingEdit;
        m_editsShown += m_loadingEdit ? 1 : 0;
        if (const auto pending = std::exchange(m_pendingSeek, std::nullopt)) {
            seek(pending->first, pending->second);
            return;
        }
    }
    if (m_seekRequests > 0)
        return;
    const bool moved = std::exchange(m_seeking, false);
    grabFrame();
    emit settled();
    if (moved)
        askShownTime();
}

// Paused on a frame, the time mpv gives is that frame's start; while a seek is on its way, it is
// the seek's target.
void MpvPlayer::askShownTime() {
    if (m_running || m_seeking || !m_loaded || !ownsCore())
        return;
    mpv_get_property_async(m_handle->get(), shownReply, "time-pos", MPV_FORMAT_DOUBLE);
}

// An answer that a start or a seek overtook is about a frame no longer meant to stay.
void MpvPlayer::shownAt(const mpv_event_property& reply) {
    if (m_running || m_seeking || !isCurrent() || reply.format != MPV_FORMAT_DOUBLE)
        return;
    m_position = *static_cast<const double*>(reply.data);
    emit frameShown(m_position);
}

void MpvPlayer::replied(const mpv_event& event) {
    const auto* reply = static_cast<const mpv_event_command*>(event.data);
    switch (event.reply_userdata) {
    case loadReply:
        m_entry = event.error >= 0 ? loadedEntry(reply->result) : std::nullopt;
        if (!m_entry)
            fail();
        break;
    case seekReply:
        --m_seekRequests;
        break;
    case frameReply: {
        m_grabbing = false;
        const QImage frame = event.error >= 0 ? frameImage(reply->result) : QImage();
        for (auto& done : std::exchange(m_frameWaiters, {}))
            done(frame);
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::property(const mpv_event& event) {
    const auto* change = static_cast<const mpv_event_property*>(event.data);
    switch (event.reply_userdata) {
    case timeObserved:
        if (change->format == MPV_FORMAT_DOUBLE && !m_seeking)
            moved(*static_cast<const double*>(change->data));
        break;
    case pauseObserved:
        if (change->format == MPV_FORMAT_FLAG && m_pauseRequests == 0) {
            const bool running = *static_cast<const int*>(change->data) == 0;
            if (running != m_running) {
                m_running = running;
                emit runningChanged(running);
                askShownTime();
            }
        }
        break;
    case rateObserved:
        if (change->format == MPV_FORMAT_DOUBLE)
            m_reportedRate = *static_cast<const double*>(change->data);
        break;
    case audioObserved:
        m_reportedAudioTrack =
            change->format == MPV_FORMAT_INT64 ? *static_cast<const int64_t*>(change->data) : 0;
        break;
    case endObserved:
        reachedEnd(change->format == MPV_FORMAT_FLAG && *static_cast<const int*>(change->data));
        break;
    default:
        break;
    }
}

// mpv pauses at the end, but its report of that pause may be passed over as stale (a start was
// asked for just before) or never come (a quick change is reported by its last value only): the
// end's own report says it stopped. One that comes while a seek is on its way is stale.
void MpvPlayer::reachedEnd(bool reached) {
    m_atEnd = reached;
    if (reached && m_running && !m_seeking) {
        m_running = false;
        emit runningChanged(false);
        askShownTime();
    }
}

// Played on from the last position; a piece of another rotation reached on the way is sought
// into. Standing still, a new time is a new frame on screen: a picture that draws the core's
// frames itself shows the frame a seek went to only after mpv said the seek was done, and the
// time follows it then.
void MpvPlayer::moved(double seconds) {
    const double before = std::exchange(m_position, seconds);
    const auto turn = std::ranges::find_if(m_turns, [&](double start) {
        return before < start - pieceMargin && seconds >= start - pieceMargin;
    });
    if (turn != m_turns.end())
        seek(*turn, 0);
    else if (!m_running && m_loaded)
        emit frameShown(seconds);
}

// Loaded once the length is known and the first frame is ready.
void MpvPlayer::reportLoaded() {
    if (m_loaded || m_failed || !m_duration || !m_shown)
        return;
    m_loaded = true;
    emit loaded(*m_duration);
}

void MpvPlayer::fail() {
    if (m_failed)
        return;
    m_failed = true;
    m_running = false;
    emit failed();
}
