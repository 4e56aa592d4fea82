#pragma once

#include "core/canvas_transform.h"
#include "model/model_part.h"
#include "model/toast.h"
#include "model/view_mode.h"
#include "platform/published.h"
#include "platform/task_handle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <optional>

class Dialogs;

// How the window shows the model: view mode, grid size, the photo's zoom and pan, the filmstrip,
// inspector, help and full screen, status messages and alerts, and the plain values views leave
// for each other. The view mode, grid size and filmstrip flags are saved on every assignment.
class ViewState final : public ModelPart {
public:
    // The largest photo zoom factor.
    static constexpr double maxZoom = 5;
    // The grid cell size that the zoom commands keep to, in points.
    static constexpr double minGridSize = 90;
    static constexpr double maxGridSize = 320;

    explicit ViewState(GalleryModel& model);
    ~ViewState();

    ViewMode viewMode() const { return m_viewMode; }
    // Switches the view, animated, and shows the current item again for it.
    void setViewMode(ViewMode mode);
    double gridSize() const { return m_gridSize; }
    void setGridSize(double size);
    // Adds delta to gridSize, animated, within minGridSize...maxGridSize.
    void changeGridSize(double delta);
    // Plain: the grid's column count as laid out, written by the grid view.
    int gridColumns() const { return m_gridColumns; }
    void setGridColumns(int columns) { m_gridColumns = columns; }
    // The zoom commands act on the timeline while the video editor is open, else on the grid in
    // grid view, else on the shown photo.
    void zoomIn();
    void zoomOut();
    bool canZoomIn() const;
    bool canZoomOut() const;

    // Zoom and pan of the photo canvas; the same object for the model's life.
    CanvasTransform& canvas() { return m_canvas; }
    // Forwards to the canvas and keeps isZoomed, which notifies only when it flips.
    double zoom() const { return m_canvas.zoom(); }
    void setZoom(double zoom);
    QSizeF pan() const { return m_canvas.pan(); }
    void setPan(QSizeF pan) { m_canvas.setPan(pan); }
    bool isZoomed() const { return m_isZoomed; }
    // Zooms the photo to zoom, kept within 1...maxZoom, so that the photo point under anchor (in
    // canvas coordinates, top-left origin; the centre when absent) stays where it is.
    void setZoom(double zoom, std::optional<QPointF> anchor);
    // Steps the photo's zoom, animated; only while a photo is shown.
    void changeZoom(double step);
    // Back to the fitted photo, animated.
    void resetZoom();
    // The pan kept within panLimits at the current zoom.
    QSizeF clampedPan(QSizeF pan) const;
    // The largest pan per axis that keeps the photo's edges out of the canvas, at the given or the
    // current zoom; zero without a photo or a laid-out canvas.
    QSizeF panLimits(std::optional<double> zoom = std::nullopt) const;
    // Moves a zoomed photo by a scroll wheel's deltas.
    void scrollPan(double dx, double dy);
    // Plain: the photo canvas' size and its frame in the window's content area, in points.
    QSizeF canvasSize() const { return m_canvasSize; }
    void setCanvasSize(QSizeF size) { m_canvasSize = size; }
    QRectF canvasFrame() const { return m_canvasFrame; }
    void setCanvasFrame(QRectF frame) { m_canvasFrame = frame; }

    // The filmstrip under photos and under videos.
    bool showFilmstrip() const { return m_showFilmstrip; }
    void setShowFilmstrip(bool show);
    bool showFilmstripInVideo() const { return m_showFilmstripInVideo; }
    void setShowFilmstripInVideo(bool show);
    bool filmstripVisible() const;
    // Flips the flag filmstripVisible reads, animated.
    void toggleFilmstrip();

    bool isFullScreen() const { return m_isFullScreen; }
    void setFullScreen(bool fullScreen) { publish(this, m_isFullScreen, fullScreen); }
    bool showingHelp() const { return m_showingHelp; }
    void setShowingHelp(bool showing) { publish(this, m_showingHelp, showing); }
    bool showingInspector() const { return m_showingInspector; }
    void setShowingInspector(bool showing) { publish(this, m_showingInspector, showing); }
    void toggleInspector();

    // The status message on screen.
    const std::optional<Toast>& toast() const { return m_toast; }
    void setToast(std::optional<Toast> toast) { publish(this, m_toast, std::move(toast)); }
    // Posts a status message. Unless persistent it hides after 1.8 s, or 5.0 s when it offers a
    // button; every new message restarts that time.
    void notify(const QString& message, const QString& systemImage, bool persistent,
                std::optional<Toast::Action> action);
    // Takes the status message down at once, with its pending hide.
    void clearToast();
    // Text of the window's alert.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<QString> message) {
        publish(this, m_errorMessage, std::move(message));
    }

    // Plain, held weakly: the main window and the dialogs it shows for the model.
    QObject* window() const { return m_window; }
    Dialogs* dialogs() const { return m_window ? m_dialogs : nullptr; }
    void setWindow(QObject* window, Dialogs* dialogs);
    // Plain: the last mouse-down in the window landed in the sidebar's list.
    bool sidebarFocused() const { return m_sidebarFocused; }
    void setSidebarFocused(bool focused) { m_sidebarFocused = focused; }
    // Plain, written by the sidebar: its single selected tree row (file and row identifier) and
    // its single selected project row.
    const std::optional<QString>& sidebarSelectedFile() const { return m_sidebarSelectedFile; }
    void setSidebarSelectedFile(std::optional<QString> url) {
        m_sidebarSelectedFile = std::move(url);
    }
    const std::optional<QString>& sidebarSelectedRow() const { return m_sidebarSelectedRow; }
    void setSidebarSelectedRow(std::optional<QString> row) {
        m_sidebarSelectedRow = std::move(row);
    }
    const std::optional<QString>& sidebarSelectedProject() const {
        return m_sidebarSelectedProject;
    }
    void setSidebarSelectedProject(std::optional<QString> project) {
        m_sidebarSelectedProject = std::move(project);
    }

private:
    void storeViewMode(ViewMode mode);
    bool zoomsTimeline() const;
    QCoro::Task<> hideToast(std::chrono::milliseconds after, TaskHandle handle);

    ViewMode m_viewMode;
    double m_gridSize;
    int m_gridColumns = 1;
    CanvasTransform m_canvas;
    bool m_isZoomed = false;
    QSizeF m_canvasSize{0, 0};
    QRectF m_canvasFrame;
    bool m_showFilmstrip;
    bool m_showFilmstripInVideo;
    bool m_isFullScreen = false;
    bool m_showingHelp = false;
    bool m_showingInspector = false;
    std::optional<Toast> m_toast;
    std::optional<TaskHandle> m_toastTask;
    std::optional<QString> m_errorMessage;
    QPointer<QObject> m_window;
    Dialogs* m_dialogs = nullptr;
    bool m_sidebarFocused = false;
    std::optional<QString> m_sidebarSelectedFile;
    std::optional<QString> m_sidebarSelectedRow;
    std::optional<QString> m_sidebarSelectedProject;
};
