#pragma once

#include "ui/commands/command_state.h"

#include <QObject>
#include <QPointer>

class Coalescer;
class GalleryModel;

// Holds the command state of the model, the one snapshot every surface reads. A burst of the
// model's change notices makes one new snapshot on a later turn of the event loop, and
// published() goes out only when it differs from the one held.
class CommandStateStore : public QObject {
    Q_OBJECT
public:
    // Takes the first snapshot at once.
    explicit CommandStateStore(GalleryModel& model, QObject* parent = nullptr);

    const CommandState& state() const { return m_state; }
    // The model's facts now: the held snapshot, or a fresh one while a burst is still pending
    // (a key pressed before the next turn of the event loop). Publishes nothing.
    CommandState current() const;
    // Publishes the pending snapshot now, so that a key about to be matched to an action sees
    // the state the keys before it made.
    void flush();

signals:
    void published(const CommandState& state);

private:
    void update();

    QPointer<GalleryModel> m_model;
    CommandState m_state;
    Coalescer* m_update;
};
