#pragma once

#include <QMainWindow>

class Coalescer;
class GalleryModel;
class QSplitter;

// The one main window: the sidebar, the viewer and the inspector side by side. Its frame (size,
// place, full screen) is remembered across runs; closing it quits the application.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The settings key of the saved frame.
    static const QString frameKey;

    explicit MainWindow(GalleryModel& model, QWidget* parent = nullptr);

    // The panes the sidebar, the viewer and the inspector fill.
    QWidget* sidebarPane() const { return m_sidebar; }
    QWidget* viewerPane() const { return m_viewer; }
    QWidget* inspectorPane() const { return m_inspector; }

    // Shows the window in front of the others, also when it was minimized.
    void bringToFront();
    void leaveFullScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeOnScreen();
    void refresh();

    GalleryModel& m_model;
    QSplitter* m_splitter;
    QWidget* m_sidebar;
    QWidget* m_viewer;
    QWidget* m_inspector;
    Coalescer* m_refresh;
};
