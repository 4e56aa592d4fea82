/*
 * Change notices trigger the coalescer, whose later call to update takes a new snapshot, compares
 * it with the held one and publishes a difference.
 */
#include "app/menu_state_store.h"

#include "model/gallery_model.h"
#include "platform/coalescer.h"

MenuStateStore::MenuStateStore(GalleryModel& model, QObject* parent)
    : QObject(parent), m_model(&model), m_state(model),
      m_update(new Coalescer([this] { update(); }, this)) {
    connect(&model, &GalleryModel::willChange, m_update, &Coalescer::trigger);
}

void MenuStateStore::update() {
    // The model may be destroyed before a pending update runs; the QPointer is null then.
    if (!m_model)
        return;
    MenuState state(*m_model);
    if (state == m_state)
        return;
    // Stored before the signal, so a listener that calls state() already gets the new snapshot.
    m_state = std::move(state);
    emit published(m_state);
}
