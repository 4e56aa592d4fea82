#pragma once

#include <QMainWindow>

class ContentFrame;
class GalleryModel;
struct WindowServices;

// The one main window: the sidebar, the viewer and the inspector side by side. Its frame (size,
// place, full screen) is remembered across runs; closing it quits the application.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The settings key of the saved frame.
    static const QString frameKey;
    // The size of a window that no earlier run placed: the default, made smaller to fit the
    // screen's free area, but never below the window's minimum.
    static QSize firstSize(QSize available, QSize minimum);

    // Hands the services on to the panes; they outlive the window.
    MainWindow(GalleryModel& model, const WindowServices& services, QWidget* parent = nullptr);

    // The panes the sidebar, the viewer and the inspector fill.
    QWidget* sidebarPane() const;
    QWidget* viewerPane() const;
    QWidget* inspectorPane() const;
    // The columns, toolbar, title, alerts and drop target.
    ContentFrame& frame() const { return *m_frame; }

    // Shows the window in front of the others, also when it was minimized.
    void bringToFront();
    void leaveFullScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeOnScreen();

    GalleryModel& m_model;
    ContentFrame* m_frame;
};
