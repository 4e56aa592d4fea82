#include "video/audio_warmer.h"

#include "platform/clock.h"

#include <chrono>

namespace {

// Plays nothing and needs nothing started.
class QuietEngine final : public AudioEngine {
public:
    bool start() override { return true; }
    void stop() override {}
};

} // namespace

AudioWarmer::AudioWarmer(std::unique_ptr<AudioEngine> engine)
    : m_engine(engine ? std::move(engine) : std::make_unique<QuietEngine>()) {
    m_queue.setMaxThreadCount(1);
    m_queue.setObjectName(QStringLiteral("app.morvane.audio-warmer"));
    m_queue.setExpiryTimeout(-1);
}

AudioWarmer::~AudioWarmer() {
    drain();
}

void AudioWarmer::drain() {
    m_queue.waitForDone();
}

void AudioWarmer::acquire() {
    m_queue.start([this] {
        ++m_users;
        start();
    });
}

void AudioWarmer::release() {
    m_queue.start([this] {
        if (m_users >= 2) {
            --m_users;
            return;
        }
        m_users = 0;
        scheduleStop(++m_generation);
    });
}

void AudioWarmer::prewarm() {
    acquire();
    release();
}

// An engine that fails to start is dropped; the next holder tries again.
void AudioWarmer::start() {
    if (!m_running)
        m_running = m_engine->start();
}

// Only the stop of the latest release that left no holder acts, and only while none came since.
void AudioWarmer::scheduleStop(int generation) {
    Clock::current().callAfter(keepWarm, &m_timers, [this, generation] {
        m_queue.start([this, generation] {
            if (m_users != 0 || m_generation != generation || !m_running)
                return;
            m_engine->stop();
            m_running = false;
        });
    });
}
