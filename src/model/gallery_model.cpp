#include "model/gallery_model.h"

#include "core/gallery_scanner.h"
#include "core/motion.h"
#include "model/sidebar_live.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

namespace {

const QString showFilmstripKey = QStringLiteral("showFilmstrip");
const QString showFilmstripInVideoKey = QStringLiteral("showFilmstripInVideo");

// A value stored as anything but a Boolean counts as absent.
bool storedShowFilmstrip() {
    return Settings::current().boolean(showFilmstripKey).value_or(true);
}

bool storedShowFilmstripInVideo() {
    return Settings::current().boolean(showFilmstripInVideoKey).value_or(false);
}

ViewMode storedViewMode() {
    const std::optional<QString> name = Settings::current().string(QStringLiteral("viewMode"));
    const std::optional<ViewMode> mode = name ? viewModeNamed(*name) : std::nullopt;
    return mode.value_or(ViewMode::single);
}

// Taken unchanged, without the clamp that the zoom commands apply. A value that is no finite
// number would break the grid's layout, so it counts as absent like any other kind.
double storedGridSize() {
    const std::optional<double> size = Settings::current().number(QStringLiteral("gridSize"));
    return size && std::isfinite(*size) ? *size : 160;
}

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
    : QObject(parent), m_showFilmstrip(storedShowFilmstrip()),
      m_showFilmstripInVideo(storedShowFilmstripInVideo()),
      m_recentFolders(storedExistingFolders(QStringLiteral("recentFolders"))),
      m_viewMode(storedViewMode()), m_gridSize(storedGridSize()), m_projects(savedProjects()),
      m_recentDestinations(storedExistingFolders(QStringLiteral("recentDestinations"))) {
    // Views observe the model alone; a change of a part is a change of the model.
    connect(&m_editing, &VideoEditing::willChange, this, &GalleryModel::willChange);
}

GalleryModel::~GalleryModel() {
    // Pending tasks must not write into a model that is gone.
    for (std::optional<TaskHandle>* task : {&m_toastTask, &m_openTask, &m_imageTask}) {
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

void GalleryModel::setZoom(double zoom) {
    m_canvas.setZoom(zoom);
    // Compared first, so the model's observers are not told of every zoom step.
    const bool zoomed = zoom > 1.0;
    if (m_isZoomed != zoomed)
        publish(this, m_isZoomed, zoomed);
}

void GalleryModel::setShowFilmstrip(bool show) {
    publish(this, m_showFilmstrip, show);
    Settings::current().setValue(showFilmstripKey, show);
}

void GalleryModel::setShowFilmstripInVideo(bool show) {
    publish(this, m_showFilmstripInVideo, show);
    Settings::current().setValue(showFilmstripInVideoKey, show);
}

bool GalleryModel::isVideo() const {
    return m_currentURL && GalleryScanner::isVideo(*m_currentURL);
}

void GalleryModel::toggleFilmstrip() {
    withMotion(Motion::snappy(), [this] {
        if (isVideo())
            setShowFilmstripInVideo(!m_showFilmstripInVideo);
        else
            setShowFilmstrip(!m_showFilmstrip);
    });
}

void GalleryModel::setWindow(QObject* window, Dialogs* dialogs) {
    m_window = window;
    m_dialogs = dialogs;
}
