#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

struct mpv_handle;

// The one mpv core of the process for each kind of sound output, made on first use and kept
// until the process ends, so that opening a video after the first never pays for starting mpv
// (its threads, its audio output). Each player talks to it through a client handle of its own,
// with its own event queue and observed properties; the files loaded replace one another.
// The picture goes nowhere until an MpvPicture draws it.
class MpvClient {
public:
    enum class Sound { system, none };

    // The outputs mpv may play sound into, in the order tried, for the "ao" option; with none of
    // them there, sound goes nowhere and the picture plays on. Never SDL's, which mpv tries last
    // otherwise: it catches SIGTERM while it starts, so a request to quit then was lost, and it
    // can wait for ever on a D-Bus answer that never comes, so that the video never loads.
    static constexpr const char* soundOutputs = "pipewire,pulse,alsa,jack,null";

    // A new client handle of the core, made first when needed. Blocks while the core starts: on a
    // worker only. Null when mpv can't start.
    static std::shared_ptr<MpvClient> make(Sound sound);

    ~MpvClient();
    MpvClient(const MpvClient&) = delete;
    MpvClient& operator=(const MpvClient&) = delete;

    // A picture widget that exists and is about to draw the core's picture: a file loaded before
    // its picture is attached may never show one, so loads wait for it (MpvPlayer::pictureWait at
    // most, for a widget that is never shown). Main thread only.
    static void wantPicture(Sound sound, bool wanted);
    static void setPictureAttached(Sound sound, bool attached);
    static bool loadsWaitForPicture(Sound sound);
    // Calls ready as soon as loads wait no more, at once when they don't, unless the context is
    // gone by then.
    static void whenLoadsMayStart(Sound sound, QObject* context, std::function<void()> ready);

    mpv_handle* get() const { return m_client; }
    // Names the core, the same for every client of it.
    const void* core() const { return m_core; }

private:
    MpvClient(mpv_handle* client, const void* core) : m_client(client), m_core(core) {}

    mpv_handle* m_client;
    const void* m_core;
};

// Whether the path names a local regular file (through links), without blocking on a FIFO: the
// only files mpv is given to load. Touches the disk; never call it on the main thread.
bool isLocalRegularFile(const QString& path);

// Runs the end of an mpv handle, which waits for the handle's requests or threads, on a worker; on
// the spot once the application object is going, and its workers with it.
void endMpvHandle(std::function<void()> end);
