#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>

// glibc keeps freed blocks inside its heaps for reuse and gives back only what lies at a heap's
// top, so a process whose image caches have turned over stays far above what they hold. Code that
// has just let much memory go asks for a trim, which hands the heaps' free pages back to the
// system a little later, off the main thread. Blocks below 4 MiB stay in the heaps meanwhile, so a
// video decoder that frees and takes buffers of one size reuses them instead of mapping each anew.

// Collapses the requests of a while into one trim, run on a worker `spacing` after the first of
// them: a scroll that evicts thumbnails frame after frame trims at most once per spacing. The
// waits are on the current Clock.
//
// A video decoder takes and frees the same large buffers over and over, and one that starts on
// trimmed heaps faults every page of them in again (opening a video took several times as long).
// So trims wait while a hold lasts and for `linger` after the last one ends; a trim asked for
// meanwhile runs then.
class HeapTrimmer : public QObject {
public:
    HeapTrimmer(std::function<void()> trim, std::chrono::milliseconds spacing,
                std::chrono::milliseconds linger, QObject* parent = nullptr);

    // Any thread.
    void request();
    // Any thread. A trim after the spacing even while trims are held back, for work that has
    // just freed far more than a decoder takes again.
    void requestDespiteHolds();
    // The trimmer's thread only.
    void hold();
    void release();

private:
    void run();
    void lingered(int generation);

    std::function<void()> m_trim;
    std::chrono::milliseconds m_spacing;
    std::chrono::milliseconds m_linger;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_pendingDespiteHolds{false};
    int m_holds = 0;
    // Held or lingering after the last hold.
    bool m_waiting = false;
    // A trim came due while waiting.
    bool m_deferred = false;
    // Tells the linger of the last release from those of earlier ones.
    int m_generation = 0;
};

// Sets the heaps' thresholds once, before any thread starts: blocks of 4 MiB and more (the
// pictures of videos above 1080p, an encoder's planes) are mapped each of their own, and a heap
// gives back the free memory at its end beyond 8 MiB. glibc otherwise raises both thresholds to
// the largest block freed, up to 32 and 64 MiB: after a 4K decode every heap, one for each thread
// that decoded or encoded, kept tens of megabytes at its end, which no trim reaches.
void setHeapThresholds();

// Asks the process's trimmer for a trim of the heaps. Any thread; does nothing before the
// application object exists.
void trimHeapsSoon();

// Asks for a trim that the players' holds don't defer: after an encode of a large picture, whose
// decoders and encoder leave hundreds of megabytes in the heaps. Any thread.
void trimHeapsDespiteHolds();

// Holds the process's trims back while it lives and for a minute after (a video's decoder, and
// the next video's, reuse what the heaps keep). The application's thread only.
class HeapTrimHold {
public:
    HeapTrimHold();
    ~HeapTrimHold();
    HeapTrimHold(const HeapTrimHold&) = delete;
    HeapTrimHold& operator=(const HeapTrimHold&) = delete;

private:
    HeapTrimmer* m_trimmer;
};
