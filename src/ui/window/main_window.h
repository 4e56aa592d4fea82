#pragma once

#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRect>

#include <chrono>
#include <optional>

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
    // How long the frame rests after a move or resize before it is saved.
    static constexpr std::chrono::milliseconds frameSaveDelay{500};
    // The size of a window that no earlier run placed: the default content with the window's
    // chrome (its menu bar) around it, made smaller to fit the screen's free area, but never
    // below the window's minimum.
    static QSize firstSize(QSize available, QSize minimum, QSize chrome);
    // A window's frame and its minimum size, fitted to a screen.
    struct FrameFit {
        QRect frame;
        QSize minimum;
        bool operator==(const FrameFit&) const = default;
    };
    // Where a window frame goes among the screens' free areas (the primary screen's first): on
    // the screen that holds its centre, else the one it overlaps most, else the primary one. The
    // minimum shrinks to that free area where it is larger, but never below what the layout
    // needs. A frame that fits there stays; otherwise it is shrunk to that free area, never below
    // the minimum, and moved into it, its top left corner kept on the screen whatever overhangs.
    static FrameFit fittedFrame(QRect frame, const QList<QRect>& screens, QSize minimum,
                                QSize needed);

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
    // Places the window before it first shows.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Before the first show, once the menu bar is in place: a frame saved by an earlier run, else
    // the first size centred on the screen; either made to fit the screen it lands on.
    void placeOnScreen();
    void showOpened(const std::optional<QString>& current);
    // The keys go to what the window shows, and no longer count as the sidebar's.
    void giveKeysToViewer();
    void placeFirstTime();
    void fitOnScreen();
    // The frame the desktop draws around the window as the platform tells it now. (The widget's
    // own frame geometry keeps what it first read, which may come from before the desktop
    // framed the window.)
    QMargins desktopFrame() const;
    void fitOnceFrameKnown();
    // Saves the frame once it rested, so that a crash, a kill or a logout keeps it too.
    void saveFrameSoon();
    void saveFrame();

    GalleryModel& m_model;
    ContentFrame* m_frame;
    // A folder or file the sidebar is opening, until it shows.
    std::optional<QString> m_openingFromSidebar;
    bool m_placed = false;
    bool m_frameFitted = false;
    quint64 m_frameChanges = 0;
};
