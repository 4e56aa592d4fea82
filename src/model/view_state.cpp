#include "model/view_state.h"

#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/settings.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

const QString showFilmstripKey = QStringLiteral("showFilmstrip");
const QString showFilmstripInVideoKey = QStringLiteral("showFilmstripInVideo");
const QString viewModeKey = QStringLiteral("viewMode");
const QString gridSizeKey = QStringLiteral("gridSize");

// One zoom command of each direction: the timeline's factors and the steps of the grid and the
// photo.
constexpr double timelineZoomInFactor = 1.6;
constexpr double timelineZoomOutFactor = 0.625;
constexpr double gridSizeStep = 30;
constexpr double photoZoomStep = 0.5;

constexpr auto plainTime = 1800ms;
constexpr auto actionTime = 5000ms;

// A value stored as anything but a Boolean counts as absent.
bool storedShowFilmstrip() {
    return Settings::current().boolean(showFilmstripKey).value_or(true);
}

bool storedShowFilmstripInVideo() {
    return Settings::current().boolean(showFilmstripInVideoKey).value_or(false);
}

ViewMode storedViewMode() {
    const std::optional<QString> name = Settings::current().string(viewModeKey);
    const std::optional<ViewMode> mode = name ? viewModeNamed(*name) : std::nullopt;
    return mode.value_or(ViewMode::single);
}

// Taken unchanged, without the clamp that the zoom commands apply. A value that is no finite
// number would break the grid's layout, so it counts as absent like any other kind.
double storedGridSize() {
    const std::optional<double> size = Settings::current().number(gridSizeKey);
    return size && std::isfinite(*size) ? *size : 160;
}

} // namespace

ViewState::ViewState(GalleryModel& model)
    : ModelPart(model), m_viewMode(storedViewMode()), m_gridSize(storedGridSize()),
      m_showFilmstrip(storedShowFilmstrip()), m_showFilmstripInVideo(storedShowFilmstripInVideo()) {
}

ViewState::~ViewState() {
    // A pending hide must not write into a model that is gone.
    if (m_toastTask)
        m_toastTask->cancel();
}

void ViewState::setViewMode(ViewMode mode) {
    if (mode == m_viewMode)
        return;
    withMotion(Motion::snappy(), [&] { storeViewMode(mode); });
    // Showing makes a video's controller only in single view.
    if (const std::optional<QString> current = model().browsing().currentURL())
        model().browsing().show(*current, true);
}

void ViewState::storeViewMode(ViewMode mode) {
    publish(this, m_viewMode, mode);
    Settings::current().setValue(viewModeKey, viewModeName(mode));
}

void ViewState::setGridSize(double size) {
    publish(this, m_gridSize, size);
    Settings::current().setValue(gridSizeKey, size);
}

void ViewState::changeGridSize(double delta) {
    withMotion(Motion::smooth(), [&] {
        setGridSize(std::min(std::max(m_gridSize + delta, minGridSize), maxGridSize));
    });
}

bool ViewState::zoomsTimeline() const {
    return model().editing().isEditingVideo() && model().editing().video() &&
           m_viewMode == ViewMode::single;
}

void ViewState::zoomIn() {
    if (zoomsTimeline())
        model().editing().zoomTimeline(timelineZoomInFactor);
    else if (m_viewMode == ViewMode::grid)
        changeGridSize(gridSizeStep);
    else
        changeZoom(photoZoomStep);
}

void ViewState::zoomOut() {
    if (zoomsTimeline())
        model().editing().zoomTimeline(timelineZoomOutFactor);
    else if (m_viewMode == ViewMode::grid)
        changeGridSize(-gridSizeStep);
    else
        changeZoom(-photoZoomStep);
}

bool ViewState::canZoomIn() const {
    if (zoomsTimeline())
        return model().editing().timelineZoom() < VideoEditing::maxTimelineZoom;
    if (m_viewMode == ViewMode::grid)
        return m_gridSize < maxGridSize;
    return model().browsing().photo() && m_canvas.zoom() < maxZoom;
}

bool ViewState::canZoomOut() const {
    if (zoomsTimeline())
        return model().editing().timelineZoom() > 1;
    if (m_viewMode == ViewMode::grid)
        return m_gridSize > minGridSize;
    return model().browsing().photo() && m_isZoomed;
}

void ViewState::setZoom(double zoom) {
    m_canvas.setZoom(zoom);
    // Compared first, so the model's observers are not told of every zoom step.
    const bool zoomed = zoom > 1.0;
    if (m_isZoomed != zoomed)
        publish(this, m_isZoomed, zoomed);
}

void ViewState::setShowFilmstrip(bool show) {
    publish(this, m_showFilmstrip, show);
    Settings::current().setValue(showFilmstripKey, show);
}

void ViewState::setShowFilmstripInVideo(bool show) {
    publish(this, m_showFilmstripInVideo, show);
    Settings::current().setValue(showFilmstripInVideoKey, show);
}

bool ViewState::filmstripVisible() const {
    return model().browsing().isVideo() ? m_showFilmstripInVideo : m_showFilmstrip;
}

void ViewState::toggleFilmstrip() {
    withMotion(Motion::snappy(), [this] {
        if (model().browsing().isVideo())
            setShowFilmstripInVideo(!m_showFilmstripInVideo);
        else
            setShowFilmstrip(!m_showFilmstrip);
    });
}

void ViewState::toggleInspector() {
    withMotion(Motion::snappy(), [this] { setShowingInspector(!m_showingInspector); });
}

void ViewState::notify(const QString& message, const QString& systemImage, bool persistent,
                       std::optional<Toast::Action> action) {
    if (m_toastTask)
        m_toastTask->cancel();
    const bool hasAction = action.has_value();
    setToast(Toast{message, systemImage, std::move(action)});
    if (persistent)
        return;
    // Each message restarts the time, so the last of a burst stays for its full time and an
    // earlier timer never clears a later message.
    TaskHandle handle;
    m_toastTask = handle;
    hideToast(hasAction ? actionTime : plainTime, handle);
}

void ViewState::clearToast() {
    if (m_toastTask)
        m_toastTask->cancel();
    setToast(std::nullopt);
}

QCoro::Task<> ViewState::hideToast(std::chrono::milliseconds after, TaskHandle handle) {
    auto sleep = sleepFor(after, handle);
    co_await sleep;
    if (handle.isCancelled())
        co_return;
    setToast(std::nullopt);
}

void ViewState::setWindow(QObject* window, Dialogs* dialogs) {
    m_window = window;
    m_dialogs = dialogs;
}
