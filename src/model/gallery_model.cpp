#include "model/gallery_model.h"

#include "model/browsing.h"
#include "model/change_effects.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/sidebar_live.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/reveal.h"

GalleryModel::GalleryModel(QObject* parent)
    : QObject(parent), m_view(std::make_unique<ViewState>(*this)),
      m_browsing(std::make_unique<Browsing>(*this)), m_projects(std::make_unique<Projects>(*this)),
      m_likes(std::make_unique<Likes>(*this)), m_files(std::make_unique<Files>(*this)),
      m_editing(std::make_unique<VideoEditing>(*this)), m_engineEffects(engineEffects(*this)),
      m_changes(std::make_unique<Changes>(*this, *m_engineEffects)) {
    // Views observe the model alone; a change of a part is a change of the model.
    connect(m_editing.get(), &VideoEditing::willChange, this, &GalleryModel::willChange);
}

GalleryModel::~GalleryModel() {
    // Pending tasks must not write into a model that is going; the parts then go in the reverse
    // order of their making, the change engine first.
    m_browsing->cancelTasks();
}

SidebarLive& GalleryModel::sidebarLive() {
    if (!m_sidebarLive)
        m_sidebarLive = new SidebarLive(*this);
    return *m_sidebarLive;
}

bool GalleryModel::canEdit() const {
    return browsing().currentURL() && browsing().folder() && !browsing().isScanning();
}

void GalleryModel::revealCurrent() {
    const QStringList items = browsing().selectedItems();
    if (!items.isEmpty())
        Reveal::showItems(items);
}
