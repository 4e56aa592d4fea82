#pragma once

#include <QObject>

#include <functional>

// Collapses a burst of triggers into one call of the action on a later turn of the event loop,
// after the code that caused the burst has finished its changes. Observers connect a change
// signal to trigger() and refresh once per burst. Deleting the coalescer drops a queued call.
class Coalescer : public QObject {
public:
    // When the call comes: with the other queued work, or after the window's pending repaint,
    // for a view whose refresh may wait a frame so that what the change shows is painted first.
    enum class Turn { next, afterPaint };

    explicit Coalescer(std::function<void()> action, QObject* parent = nullptr,
                       Turn turn = Turn::next);

    void trigger();
    bool isPending() const { return m_pending; }
    // Runs a pending call now; the queued turn then finds nothing to do.
    void flush();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> m_action;
    Turn m_turn;
    bool m_pending = false;
};
