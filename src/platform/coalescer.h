#pragma once

#include <QObject>

#include <functional>

// Collapses a burst of triggers into one call of the action on a later turn of the event loop,
// after the code that caused the burst has finished its changes. Observers connect a change
// signal to trigger() and refresh once per burst. Deleting the coalescer drops a queued call.
class Coalescer : public QObject {
public:
    explicit Coalescer(std::function<void()> action, QObject* parent = nullptr);

    void trigger();
    bool isPending() const { return m_pending; }
    // Runs a pending call now; the queued turn then finds nothing to do.
    void flush();

private:
    std::function<void()> m_action;
    bool m_pending = false;
};
