#pragma once

#include <QWidget>

class CommandStateStore;
class DropOutline;
class GalleryModel;
class QMainWindow;
class QSplitter;
class WindowAlerts;
class WindowToolbar;
struct CommandState;

// What the main window holds: the sidebar, viewer and inspector columns, the title, the toolbar,
// the alerts and the drop target over the whole window, and the command-state store that the
// window's surfaces read. The frame's widgets are touched only when the store publishes a
// snapshot that differs from the last; the panes' own contents follow the model themselves.
class ContentFrame : public QWidget {
    Q_OBJECT
public:
    // The smallest content a screen with room for it gets: every pane whole with room to spare.
    static constexpr QSize smallest{980, 600};

    // Becomes the window's central widget and puts its toolbar on the window.
    ContentFrame(GalleryModel& model, QMainWindow& window);

    // The least room in which every column, the inspector included, keeps its own minimum.
    QSize neededSize() const;

    QWidget* sidebarPane() const { return m_sidebar; }
    QWidget* viewerPane() const { return m_viewer; }
    QWidget* inspectorPane() const { return m_inspector; }
    WindowToolbar& toolbar() const { return *m_toolbar; }
    CommandStateStore& commandState() const { return *m_commands; }
    WindowAlerts& alerts() const { return *m_alerts; }
    DropOutline& dropOutline() const { return *m_outline; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild(const CommandState& state);
    void paintViewerBackground();
    void toggleSidebar();

    GalleryModel& m_model;
    CommandStateStore* m_commands;
    QSplitter* m_splitter;
    QWidget* m_sidebar;
    QWidget* m_viewer;
    QWidget* m_inspector;
    WindowToolbar* m_toolbar;
    WindowAlerts* m_alerts;
    DropOutline* m_outline;
};
