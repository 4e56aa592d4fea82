#include "media/mpv_client.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mpv/client.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// A paused core that plays into the system's sound output or none, draws nowhere until a picture
// is attached (MpvPicture) and never a music file's cover, reads no configuration, scripts or
// files beside the one opened, keeps the file open at its end, and shows a file as its edit list
// says.
mpv_handle* makeCore(MpvClient::Sound sound) {
    mpv_handle* mpv = mpv_create();
    if (!mpv)
        return nullptr;
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        // mpv's own scripts each run in a thread of their own with a Lua state of their own.
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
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
        // A copy cut after a keyframe starts on that keyframe, and its MP4 edit list hides the
        // frames before the cut. This mpv turns FFmpeg's reading of edit lists off for MP4 and
        // plays those frames, from a time below 0; with it on, the file starts at 0 on its first
        // frame shown, as FFmpeg and the frame grabber show it.
        {"demuxer-lavf-o", "advanced_editlist=1"},
        {"audio-pitch-correction", "yes"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"audio-display", "no"},
        {"autoload-files", "no"},
    };
    // An option this build of mpv lacks only loses that setting.
    for (const auto& [name, value] : options)
        mpv_set_option_string(mpv, name, value);
    // The system's output is the first of those that answers.
    mpv_set_option_string(mpv, "ao",
                          sound == MpvClient::Sound::none ? "null" : MpvClient::soundOutputs);
    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        return nullptr;
    }
    return mpv;
}

// The cores, each made once; the process ends with them.
struct Cores {
    std::mutex mutex;
    mpv_handle* made[2] = {};
    bool tried[2] = {};
};

Cores& cores() {
    static Cores* const all = new Cores;
    return *all;
}

// The picture widgets of each core, whether one has attached its picture, and the loads waiting
// for it: main thread only.
struct Pictures {
    int wanted = 0;
    bool attached = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

Pictures& pictures(MpvClient::Sound sound) {
    static Pictures kinds[2];
    return kinds[static_cast<size_t>(sound)];
}

void startWaitingLoads(MpvClient::Sound sound) {
    if (MpvClient::loadsWaitForPicture(sound))
        return;
    for (auto& [context, ready] : std::exchange(pictures(sound).waiting, {}))
        if (context)
            ready();
}

} // namespace

void MpvClient::wantPicture(Sound sound, bool wanted) {
    pictures(sound).wanted += wanted ? 1 : -1;
    startWaitingLoads(sound);
}

void MpvClient::setPictureAttached(Sound sound, bool attached) {
    pictures(sound).attached = attached;
    startWaitingLoads(sound);
}

bool MpvClient::loadsWaitForPicture(Sound sound) {
    return pictures(sound).wanted > 0 && !pictures(sound).attached;
}

void MpvClient::whenLoadsMayStart(Sound sound, QObject* context, std::function<void()> ready) {
    if (!loadsWaitForPicture(sound)) {
        ready();
        return;
    }
    pictures(sound).waiting.emplace_back(context, std::move(ready));
}

std::shared_ptr<MpvClient> MpvClient::make(Sound sound) {
    Cores& all = cores();
    const auto kind = static_cast<size_t>(sound);
    std::lock_guard lock(all.mutex);
    if (!all.tried[kind]) {
        all.tried[kind] = true;
        all.made[kind] = makeCore(sound);
    }
    mpv_handle* core = all.made[kind];
    if (!core)
        return nullptr;
    mpv_handle* client = mpv_create_client(core, nullptr);
    if (!client)
        return nullptr;
    return std::shared_ptr<MpvClient>(new MpvClient(client, core));
}

// Detaching a client waits for its requests still running.
MpvClient::~MpvClient() {
    mpv_set_wakeup_callback(m_client, nullptr, nullptr);
    endMpvHandle([client = m_client] { mpv_destroy(client); });
}

void endMpvHandle(std::function<void()> end) {
    if (QThreadPool* workers = QThreadPool::globalInstance())
        workers->start(std::move(end));
    else
        end();
}

bool isLocalRegularFile(const QString& path) {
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
