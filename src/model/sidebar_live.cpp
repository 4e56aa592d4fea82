/*
 * The model's change signal only triggers the coalescer; the later refresh() reads the values
 * again.
 */
#include "model/sidebar_live.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "platform/coalescer.h"
#include "platform/published.h"

SidebarLive::SidebarLive(GalleryModel& model)
    : QObject(&model), m_model(&model), m_state(read(model)),
      m_refresh(new Coalescer([this] { refresh(); }, this)) {
    // The signal comes before the change, so a read at this point would still find the old values.
    connect(&model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
}

SidebarLive::State SidebarLive::read(const GalleryModel& model) {
    return {model.likes().destinationName(), model.browsing().selectedCount(),
            model.editing().previewingAudio()};
}

void SidebarLive::refresh() {
    // The weak pointer is null once the model is gone.
    if (!m_model)
        return;
    State state = read(*m_model);
    if (state != m_state)
        publish(this, m_state, std::move(state));
}
