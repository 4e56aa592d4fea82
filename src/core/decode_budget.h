#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

// The memory of full-size decodes of very large images, shared out across the process in pixels:
// no library decodes every format scaled, and several such decodes at once would take the
// machine. A decode over largePixels takes a share of at least half the budget, so at most two
// run at a time and one larger than half runs alone; the others wait their turn in the order they
// asked. Smaller decodes take nothing and never wait. Safe on any thread.
class DecodeBudget {
public:
    static constexpr qint64 largePixels = 100'000'000;

    // The application's budget is as large as the largest image the decoder accepts.
    explicit DecodeBudget(qint64 pixels) : m_pixels(pixels) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;
    ~DecodeBudget();

    // The one budget of the process, which its owner (the application, a test's home) installs
    // before anything decodes and which uninstalls itself when it goes. Decodes reach it here,
    // on their workers, rather than through every caller of the decoder.
    static DecodeBudget& current();
    // Gives back the budget installed before, for an owner that puts it back.
    static DecodeBudget* install(DecodeBudget* budget);

    // A part of the budget, given back when it goes.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&&) = delete;
        ~Share();

    private:
        friend class DecodeBudget;
        Share(DecodeBudget* budget, qint64 pixels) : m_budget(budget), m_pixels(pixels) {}
        DecodeBudget* m_budget = nullptr;
        qint64 m_pixels = 0;
    };

    // The share for decoding an image of this many pixels. Blocks the calling thread until it
    // fits, so call it on a decode worker, never on the main thread; none when the stop is
    // requested first.
    std::optional<Share> take(qint64 pixels, std::stop_token stop);

    // What the budget is doing, for watching it.
    struct Use {
        int running = 0;
        int waiting = 0;
        // The most decodes that ever held a share at once.
        int mostRunning = 0;
    };
    Use use() const;

private:
    void give(qint64 pixels);

    const qint64 m_pixels;
    mutable std::mutex m_lock;
    std::condition_variable_any m_changed;
    qint64 m_used = 0;
    quint64 m_nextTicket = 0;
    std::deque<quint64> m_queue;
    Use m_use;
};
