#include "media/mpv_player.h"

#include "media/keyframe_times.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <mpv/client.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace {

enum Reply : quint64 { noReply, durationReply, frameReply, pauseReply, seekReply };
enum Observed : quint64 { timeObserved = 1, pauseObserved, rateObserved };

// Whether the path names a local regular file (through links), without blocking on a FIFO.
bool isRegularFile(const QString& path) {
    if (!path.startsWith('/'))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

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

// Owns one mpv core; destroying it waits for the core's threads, so that happens on a worker.
class MpvPlayer::Handle {
public:
    explicit Handle(mpv_handle* mpv) : m_mpv(mpv) {}
    ~Handle() {
        if (!m_mpv)
            return;
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        QThreadPool::globalInstance()->start([mpv = m_mpv] { mpv_terminate_destroy(mpv); });
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    mpv_handle* get() const { return m_mpv; }

    // A paused core that plays into the system's sound output or none, draws nowhere, reads no
    // configuration, scripts or files beside the one opened, and keeps the file open at its end.
    static std::shared_ptr<Handle> make(Sound sound) {
        auto handle = std::make_shared<Handle>(mpv_create());
        mpv_handle* mpv = handle->get();
        if (!mpv)
            return nullptr;
        const std::pair<const char*, const char*> options[] = {
            {"config", "no"},
            {"load-scripts", "no"},
            {"ytdl", "no"},
            {"osc", "no"},
            {"input-default-bindings", "no"},
            {"input-vo-keyboard", "no"},
            {"terminal", "no"},
            {"idle", "yes"},
            {"vo", "null"},
            {"pause", "yes"},
            {"keep-open", "yes"},
            {"hr-seek", "yes"},
            {"audio-pitch-correction", "yes"},
            {"sub-auto", "no"},
            {"audio-file-auto", "no"},
            {"cover-art-auto", "no"},
            {"autoload-files", "no"},
        };
        // An option this build of mpv lacks only loses that setting.
        for (const auto& [name, value] : options)
            mpv_set_option_string(mpv, name, value);
        // The system's output is mpv's own choice (PipeWire, PulseAudio, ALSA).
        if (sound == Sound::none)
            mpv_set_option_string(mpv, "ao", "null");
        if (mpv_initialize(mpv) < 0)
            return nullptr;
        return handle;
    }

private:
    mpv_handle* m_mpv;
};

MpvPlayer::MpvPlayer(Sound sound, QObject* parent) : Player(parent), m_sound(sound) {}

MpvPlayer::~MpvPlayer() = default;

void MpvPlayer::open(const QString& path) {
    if (m_opening || m_handle || m_failed)
        return;
    m_opening = true;
    offThread(
        this,
        [path, sound = m_sound] {
            return isRegularFile(path) ? Handle::make(sound) : std::shared_ptr<Handle>();
        },
        [path](MpvPlayer& player, const std::shared_ptr<Handle>& handle) {
            player.opened(handle);
            if (!player.m_handle)
                return;
            const QByteArray file = QFile::encodeName(path);
            const char* keys[] = {"name", "url", "flags", "options"};
            mpv_node values[] = {stringNode("loadfile"), stringNode(file.constData()),
                                 stringNode("replace"), stringNode("access-references=no")};
            mpv_node_list list{4, values, const_cast<char**>(keys)};
            mpv_node node{};
            node.format = MPV_FORMAT_NODE_MAP;
            node.u.list = &list;
            mpv_command_node_async(player.m_handle->get(), noReply, &node);
        });
    offThread(
        this, [path] { return keyframeTimes(path); },
        [](MpvPlayer& player, const std::vector<double>& times) { player.m_keyframes = times; });
}

void MpvPlayer::opened(std::shared_ptr<Handle> handle) {
    m_opening = false;
    if (!handle) {
        fail();
        return;
    }
    m_handle = std::move(handle);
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
    applyState();
}

// What was asked for before the core existed.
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
    if (!m_handle)
        return;
    double value = rate;
    mpv_set_property_async(m_handle->get(), noReply, "speed", MPV_FORMAT_DOUBLE, &value);
}

void MpvPlayer::seek(double seconds, double tolerance) {
    if (!m_loaded)
        return;
    const double target = tolerance > 0 ? tolerantTarget(m_keyframes, seconds, tolerance) : seconds;
    m_position = seconds;
    m_seeking = true;
    ++m_seekRequests;
    const QByteArray time = QByteArray::number(target, 'f', 6);
    command({"seek", time.constData(), "absolute+exact"}, seekReply);
}

void MpvPlayer::setEnd(std::optional<double> seconds) {
    m_end = seconds;
    if (!m_handle)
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
    if (!m_handle)
        return;
    int flag = value ? 1 : 0;
    if (reply == pauseReply)
        ++m_pauseRequests;
    mpv_set_property_async(m_handle->get(), reply, name, MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::command(std::initializer_list<const char*> arguments, quint64 reply) {
    if (!m_handle)
        return;
    std::vector<const char*> list(arguments);
    list.push_back(nullptr);
    mpv_command_async(m_handle->get(), reply, list.data());
}

void MpvPlayer::drain() {
    m_wakeupPosted = false;
    // The handle may go while an event is handled (a failure's signal can end the player's use).
    const std::shared_ptr<Handle> handle = m_handle;
    if (!handle)
        return;
    for (;;) {
        const mpv_event* event = mpv_wait_event(handle->get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        this->handle(*event);
    }
}

void MpvPlayer::handle(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        property(event);
        break;
    case MPV_EVENT_FILE_LOADED:
        mpv_get_property_async(m_handle->get(), durationReply, "duration", MPV_FORMAT_DOUBLE);
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == durationReply) {
            const auto* reply = static_cast<const mpv_event_property*>(event.data);
            const bool known = event.error >= 0 && reply->format == MPV_FORMAT_DOUBLE;
            m_duration = known ? *static_cast<const double*>(reply->data) : std::nan("");
            reportLoaded();
        }
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.reply_userdata == pauseReply)
            --m_pauseRequests;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The first frame, or the frame a seek went to; a restart before the latest seek was
        // taken belongs to an earlier one.
        if (!m_shown) {
            m_shown = true;
            reportLoaded();
        }
        if (m_seekRequests > 0)
            break;
        m_seeking = false;
        grabFrame();
        emit settled();
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == seekReply)
            --m_seekRequests;
        if (event.reply_userdata == frameReply) {
            m_grabbing = false;
            const auto* reply = static_cast<const mpv_event_command*>(event.data);
            const QImage frame = event.error >= 0 ? frameImage(reply->result) : QImage();
            for (auto& done : std::exchange(m_frameWaiters, {}))
                done(frame);
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end->reason == MPV_END_FILE_REASON_ERROR || !m_loaded)
            fail();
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
            m_position = *static_cast<const double*>(change->data);
        break;
    case pauseObserved:
        if (change->format == MPV_FORMAT_FLAG && m_pauseRequests == 0) {
            const bool running = *static_cast<const int*>(change->data) == 0;
            if (running != m_running) {
                m_running = running;
                emit runningChanged(running);
            }
        }
        break;
    case rateObserved:
        if (change->format == MPV_FORMAT_DOUBLE)
            m_reportedRate = *static_cast<const double*>(change->data);
        break;
    default:
        break;
    }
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
