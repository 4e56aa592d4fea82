#pragma once

#include "ui/window/content_snapshot.h"

#include <QWidget>

#include <optional>

class Coalescer;
class DropOutline;
class GalleryModel;
class QMainWindow;
class QSplitter;
class WindowAlerts;
class WindowToolbar;

// What the main window holds: the sidebar, viewer and inspector columns, the title, the toolbar,
// the alerts and the drop target over the whole window. A burst of model changes is collapsed
// into one look at the model, and the frame's widgets are touched only when the ContentSnapshot
// of that look differs from the one last shown; the panes' own contents follow the model
// themselves.
class ContentFrame : public QWidget {
    Q_OBJECT
public:
    // Becomes the window's central widget and puts its toolbar on the window.
    ContentFrame(GalleryModel& model, QMainWindow& window);

    QWidget* sidebarPane() const { return m_sidebar; }
    QWidget* viewerPane() const { return m_viewer; }
    QWidget* inspectorPane() const { return m_inspector; }
    WindowToolbar& toolbar() const { return *m_toolbar; }
    WindowAlerts& alerts() const { return *m_alerts; }
    DropOutline& dropOutline() const { return *m_outline; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuild();
    void paintViewerBackground();
    void toggleSidebar();

    GalleryModel& m_model;
    QSplitter* m_splitter;
    QWidget* m_sidebar;
    QWidget* m_viewer;
    QWidget* m_inspector;
    WindowToolbar* m_toolbar;
    WindowAlerts* m_alerts;
    DropOutline* m_outline;
    Coalescer* m_refresh;
    std::optional<ContentSnapshot> m_shown;
};
