#pragma once

#include <QObject>
#include <QThreadPool>

#include <memory>

// The sound output kept running while a video is open, so that playback starts without the
// output's own start-up delay.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Starts playing silence; false when the output can't start.
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// Keeps an audio engine warm while anything holds it and for a minute after the last holder
// lets go. Each open video holds it from its making to its tear-down; the application prewarms
// it at launch. The default engine does nothing: the desktop's sound servers start playback
// quickly by themselves.
//
// The calls return at once; their work runs in call order on a queue of its own, where the
// engine starts and stops. The delayed stop runs on the installed Clock.
class AudioWarmer {
public:
    static constexpr std::chrono::seconds keepWarm{60};

    explicit AudioWarmer(std::unique_ptr<AudioEngine> engine = nullptr);
    ~AudioWarmer();
    AudioWarmer(const AudioWarmer&) = delete;
    AudioWarmer& operator=(const AudioWarmer&) = delete;

    // One holder more; starts the engine when it is not running.
    void acquire();
    // One holder less; when none is left, the engine stops a minute later unless held again.
    void release();
    // Starts the engine for a minute: acquire() and release().
    void prewarm();
    // Waits for the work asked for so far (a test's known point; the destructor's too).
    void drain();

private:
    void start();
    void scheduleStop(int generation);

    std::unique_ptr<AudioEngine> m_engine;
    QThreadPool m_queue;
    // Schedules the delayed stops; never after the warmer is gone.
    QObject m_timers;
    // On the queue only.
    int m_users = 0;
    int m_generation = 0;
    bool m_running = false;
};
