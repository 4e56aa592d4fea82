#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>

// glibc keeps freed blocks inside its heaps for reuse and gives back only what lies at a heap's
// top, so a process whose image caches have turned over stays far above what they hold. Code that
// has just let much memory go asks for a trim, which hands the heaps' free pages back to the
// system a little later, off the main thread. Large blocks stay in the heaps meanwhile, so a video
// decoder that frees and takes buffers of one size reuses them instead of mapping each anew.

// Collapses the requests of a while into one trim, run on a worker `spacing` after the first of
// them: a scroll that evicts thumbnails frame after frame trims at most once per spacing. The
// wait is on the current Clock.
class HeapTrimmer : public QObject {
public:
    HeapTrimmer(std::function<void()> trim, std::chrono::milliseconds spacing,
                QObject* parent = nullptr);

    // Any thread.
    void request();

private:
    void run();

    std::function<void()> m_trim;
    std::chrono::milliseconds m_spacing;
    std::atomic<bool> m_pending{false};
};

// Asks the process's trimmer for a trim of the heaps. Any thread; does nothing before the
// application object exists.
void trimHeapsSoon();
