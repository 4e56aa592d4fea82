/*
 * Turns the model's change notices into snapshots: each notice triggers the coalescer, which calls
 * update(), and flush() forces that step early. Once the model is gone the last snapshot stays.
 */
#include "ui/commands/command_state_store.h"

#include "model/gallery_model.h"
#include "platform/coalescer.h"

CommandStateStore::CommandStateStore(GalleryModel& model, QObject* parent)
    : QObject(parent), m_model(&model), m_state(model),
      m_update(new Coalescer([this] { update(); }, this, Coalescer::Turn::afterPaint)) {
    connect(&model, &GalleryModel::willChange, m_update, &Coalescer::trigger);
}

CommandState CommandStateStore::current() const {
    if (m_update->isPending() && m_model)
        return CommandState(*m_model);
    return m_state;
}

void CommandStateStore::flush() {
    m_update->flush();
}

void CommandStateStore::update() {
    if (!m_model)
        return;
    CommandState state(*m_model);
    if (state == m_state)
        return;
    // Replaced before the signal, so that a slot reading state() finds the new one.
    m_state = std::move(state);
    emit published(m_state);
}
