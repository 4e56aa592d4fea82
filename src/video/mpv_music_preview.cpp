/*
 * Plays one sound file at a time on an mpv core and emits ended() when it finishes or can't be
 * played. play() checks the file on a worker, which also makes the core the first time, and the
 * answer comes back to the main thread to be loaded. From then on mpv's events drive the state:
 * its wakeup posts drain(), which hands each event to handle(). A ticket, raised by play() and
 * stop(), drops late answers, and a count of loads tells the last file's events from earlier ones.
 */
#include "video/mpv_music_preview.h"

#include "media/mpv_client.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <mpv/client.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mpv_node stringNode(const char* text) {
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = const_cast<char*>(text);
    return node;
}

} // namespace

// Owns one mpv core; destroying it waits for the core's threads.
class MpvMusicPreview::Core {
public:
    explicit Core(mpv_handle* mpv) : m_mpv(mpv) {}
    ~Core() {
        // Unhooked first: the callback holds a bare pointer to the preview, which may be going
        // away.
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        endMpvHandle([mpv = m_mpv] { mpv_terminate_destroy(mpv); });
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    mpv_handle* get() const { return m_mpv; }

    // An idle core that plays sound into the system's output and nothing else, reads no
    // configuration, scripts or files beside the one opened, and unloads a file at its end.
    static std::shared_ptr<Core> make(Sound sound) {
        mpv_handle* mpv = mpv_create();
        if (!mpv)
            return nullptr;
        // Owns the handle from here on, so that the early return below still destroys it.
        auto core = std::make_shared<Core>(mpv);
        const std::pair<const char*, const char*> options[] = {
            {"config", "no"},
            {"load-scripts", "no"},
            {"ytdl", "no"},
            {"osc", "no"},
            {"terminal", "no"},
            {"input-default-bindings", "no"},
            {"idle", "yes"},
            {"vo", "null"},
            {"vid", "no"},
            {"audio-display", "no"},
            {"keep-open", "no"},
            {"sub-auto", "no"},
            {"audio-file-auto", "no"},
            {"cover-art-auto", "no"},
            {"autoload-files", "no"},
        };
        // An option this build of mpv lacks only loses that setting.
        for (const auto& [name, value] : options)
            mpv_set_option_string(mpv, name, value);
        mpv_set_option_string(mpv, "ao", sound == Sound::none ? "null" : MpvClient::soundOutputs);
        if (mpv_initialize(mpv) < 0)
            return nullptr;
        return core;
    }

private:
    mpv_handle* m_mpv;
};

MpvMusicPreview::MpvMusicPreview(Sound sound, QObject* parent)
    : MusicPreview(parent), m_sound(sound) {}

MpvMusicPreview::~MpvMusicPreview() = default;

// The file is checked, and the core made the first time, on a worker.
void MpvMusicPreview::play(const QString& path) {
    stop();
    // Taken after stop() has raised it, so it stands for this play until the next play or stop.
    const std::uint64_t ticket = m_ticket;
    const bool makeCore = !m_core && !m_making;
    m_making = m_making || makeCore;
    struct Checked {
        bool regular = false;
        std::shared_ptr<Core> core;
    };
    // Receives the answer on the calling thread even when the preview is destroyed while the
    // worker runs; self then tells that it is gone.
    auto* context = new QObject;
    QPointer<MpvMusicPreview> self(this);
    QThreadPool::globalInstance()->start([=, sound = m_sound] {
        const Checked checked{isLocalRegularFile(path), makeCore ? Core::make(sound) : nullptr};
        QMetaObject::invokeMethod(
            context,
            [=] {
                context->deleteLater();
                if (!self)
                    return;
                // Comes before the ticket check: the core was made for later plays too, and
                // m_making must be cleared even when this play is out of date.
                if (makeCore)
                    self->made(checked.core);
                if (ticket != self->m_ticket)
                    return;
                if (!checked.regular)
                    return self->endLater();
                self->m_wanted = path;
                self->startWanted();
            },
            Qt::QueuedConnection);
    });
}

void MpvMusicPreview::made(std::shared_ptr<Core> core) {
    // Cleared on failure as well, so that the next play tries to make a core again.
    m_making = false;
    m_core = std::move(core);
    if (!m_core)
        return;
    mpv_set_wakeup_callback(
        m_core->get(),
        [](void* data) {
            // On one of mpv's threads: only ask the main thread to look, once per burst.
            auto* self = static_cast<MpvMusicPreview*>(data);
            if (!self->m_wakeupPosted.exchange(true))
                QMetaObject::invokeMethod(self, &MpvMusicPreview::drain, Qt::QueuedConnection);
        },
        this);
    startWanted();
}

// Called both when a file has been checked and when the core arrives; whichever comes second does
// the loading. With no core to be had, the file is reported as ended.
void MpvMusicPreview::startWanted() {
    if (!m_wanted || m_making)
        return;
    const QString path = *std::exchange(m_wanted, std::nullopt);
    if (!m_core)
        return endLater();
    load(path);
}

void MpvMusicPreview::load(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    // Arguments go by name because the position of options in loadfile differs between mpv
    // versions.
    const char* keys[] = {"name", "url", "flags", "options"};
    mpv_node values[] = {stringNode("loadfile"), stringNode(file.constData()),
                         stringNode("replace"), stringNode("access-references=no")};
    mpv_node_list list{4, values, const_cast<char**>(keys)};
    mpv_node node{};
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    // Each load sent is owed one start event. With two quick plays the count is 2: the first start
    // brings it to 1 and is passed over, the second to 0 and sets m_entry.
    ++m_loads;
    m_active = true;
    m_loaded = false;
    mpv_command_node_async(m_core->get(), 0, &node);
}

void MpvMusicPreview::stop() {
    // State changes at once, without waiting for mpv. m_loads is left alone, since starts of loads
    // already sent may still be reported.
    ++m_ticket;
    m_wanted.reset();
    m_active = false;
    m_loaded = false;
    if (!m_core)
        return;
    const char* command[] = {"stop", nullptr};
    mpv_command_async(m_core->get(), 0, command);
}

// Reported from the event loop, as the player's own end would be.
void MpvMusicPreview::endLater() {
    const std::uint64_t ticket = m_ticket;
    QMetaObject::invokeMethod(
        this,
        [this, ticket] {
            // A play or stop made before this runs has raised the ticket, and the end is then not
            // reported.
            if (ticket == m_ticket)
                emit ended();
        },
        Qt::QueuedConnection);
}

void MpvMusicPreview::drain() {
    // Cleared before the events are read: a wakeup during the loop then posts another drain, where
    // clearing it afterwards could lose one.
    m_wakeupPosted = false;
    const std::shared_ptr<Core> core = m_core;
    if (!core)
        return;
    for (;;) {
        // Zero timeout, so the main thread never waits. The event is valid only until the next
        // call, so it is handled at once.
        const mpv_event* event = mpv_wait_event(core->get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        handle(*event);
    }
}

void MpvMusicPreview::handle(const mpv_event& event) {
    if (event.event_id == MPV_EVENT_START_FILE) {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        if (m_loads > 0 && --m_loads == 0)
            m_entry = start->playlist_entry_id;
        return;
    }
    if (event.event_id == MPV_EVENT_FILE_LOADED && m_loads == 0)
        m_loaded = true;
    if (event.event_id != MPV_EVENT_END_FILE)
        return;
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    const bool over =
        end->reason == MPV_END_FILE_REASON_EOF || end->reason == MPV_END_FILE_REASON_ERROR;
    // An end caused by stop or by a replacing load has another reason, and one from an earlier
    // file has another entry or comes while a start is still owed.
    if (!over || !m_active || m_loads > 0 || end->playlist_entry_id != m_entry)
        return;
    // Cleared before the signal, since a slot may call play() and its new state must not be
    // overwritten.
    m_active = false;
    m_loaded = false;
    emit ended();
}
