#include "model/gallery_model.h"

#include "core/gallery_scanner.h"
#include "model/changes.h"
#include "model/projects.h"
#include "model/sidebar_live.h"
#include "model/view_state.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

// The stored folders that still exist, in stored order. The stored list is left as it is: it
// keeps its missing entries until it is next saved. Anything but a list of texts gives none.
QStringList storedExistingFolders(const QString& key) {
    const QJsonValue stored = Settings::current().json(key);
    if (!stored.isArray())
        return {};
    QStringList folders;
    for (const QJsonValue& entry : stored.toArray()) {
        if (!entry.isString())
            return {};
        const QString path = paths::standardized(entry.toString());
        if (!path.isEmpty() && QFileInfo::exists(path))
            folders.append(path);
    }
    return folders;
}

} // namespace

GalleryModel::GalleryModel(QObject* parent)
    : QObject(parent), m_view(std::make_unique<ViewState>(*this)),
      m_recentFolders(storedExistingFolders(QStringLiteral("recentFolders"))),
      m_projects(std::make_unique<Projects>(*this)),
      m_recentDestinations(storedExistingFolders(QStringLiteral("recentDestinations"))),
      m_changes(std::make_unique<Changes>(*this, *m_engineEffects)) {
    // Views observe the model alone; a change of a part is a change of the model.
    connect(&m_editing, &VideoEditing::willChange, this, &GalleryModel::willChange);
}

GalleryModel::~GalleryModel() {
    // Pending tasks must not write into a model that is gone.
    for (std::optional<TaskHandle>* task : {&m_openTask, &m_imageTask}) {
        if (*task)
            (*task)->cancel();
    }
}

void GalleryModel::setImages(QStringList images) {
    publish(this, m_images, std::move(images));
    m_imageSet = QSet<QString>(m_images.cbegin(), m_images.cend());
    m_listCache.reset();
}

void GalleryModel::setCurrentURL(std::optional<QString> url) {
    publish(this, m_currentURL, std::move(url));
    emit currentURLChanged(m_currentURL);
}

void GalleryModel::setOnlySelected(bool onlySelected) {
    const bool changed = onlySelected != m_onlySelected;
    publish(this, m_onlySelected, onlySelected);
    if (changed)
        m_listCache.reset();
}

void GalleryModel::setSelectedNames(QSet<QString> names) {
    publish(this, m_selectedNames, std::move(names));
    m_listCache.reset();
}

SidebarLive& GalleryModel::sidebarLive() {
    if (!m_sidebarLive)
        m_sidebarLive = new SidebarLive(*this);
    return *m_sidebarLive;
}

bool GalleryModel::isVideo() const {
    return m_currentURL && GalleryScanner::isVideo(*m_currentURL);
}
