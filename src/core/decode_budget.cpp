/*
 * Admits large decodes by ticket: take() queues, waits until it is at the front and its pixels
 * fit, then books them, and the Share's destructor returns them through give(). The queue and the
 * counters change only under m_lock. A Share holds a plain pointer to its budget, so the budget
 * must outlive it.
 */
#include "core/decode_budget.h"

#include "platform/installed.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace {

Installed<DecodeBudget> installed;

} // namespace

DecodeBudget::~DecodeBudget() {
    installed.leave(this);
}

DecodeBudget& DecodeBudget::current() {
    return installed.current("An image was decoded before a decode budget was installed");
}

DecodeBudget* DecodeBudget::install(DecodeBudget* budget) {
    return installed.install(budget);
}

// The source loses its budget pointer, so the pixels are given back only once.
DecodeBudget::Share::Share(Share&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_pixels(other.m_pixels) {}

DecodeBudget::Share::~Share() {
    if (m_budget)
        m_budget->give(m_pixels);
}

std::optional<DecodeBudget::Share> DecodeBudget::take(qint64 pixels, std::stop_token stop) {
    if (pixels <= largePixels)
        return Share();
    // With a budget of 400 million, a decode of 150 million books 200 million; one of 900 million
    // is cut to 400 million, as more could never be granted.
    const qint64 share = std::min(std::max(pixels, m_pixels / 2), m_pixels);
    std::unique_lock lock(m_lock);
    const quint64 ticket = m_nextTicket++;
    m_queue.push_back(ticket);
    ++m_use.waiting;
    const bool granted = m_changed.wait(
        lock, stop, [&] { return m_queue.front() == ticket && m_used + share <= m_pixels; });
    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), ticket));
    --m_use.waiting;
    // The next in line may fit now, or be first now that this one left.
    m_changed.notify_all();
    if (!granted)
        return std::nullopt;
    m_used += share;
    m_use.mostRunning = std::max(m_use.mostRunning, ++m_use.running);
    return Share(this, share);
}

DecodeBudget::Use DecodeBudget::use() const {
    std::lock_guard lock(m_lock);
    return m_use;
}

void DecodeBudget::give(qint64 pixels) {
    {
        std::lock_guard lock(m_lock);
        m_used -= pixels;
        --m_use.running;
    }
    m_changed.notify_all();
}
