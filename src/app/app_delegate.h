#pragma once

#include "app/app_services.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class EventMonitors;
class GalleryModel;
class HelpPresenter;
class MainWindow;
class MenuBar;
class VideoPreload;
class WindowDialogs;
struct VideoLayer;

// The one place that builds the application: its services, the settings migration, the model,
// the main window with its dialogs, event monitors, menus and help. It owns the services and
// hands them to what needs them; everything it makes lives as long as it does.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The path the command line asks to open: the first argument, unless it begins with "-";
    // relative to the current folder. Later arguments are never looked at. The arguments are the
    // command line's own bytes: a name that has no faithful text opens nothing.
    static std::optional<QString> launchPath(const QList<QByteArray>& arguments);

    // Migrates the former settings, then makes the model, which reads them.
    AppDelegate();
    ~AppDelegate() override;

    // Builds and shows the main window, then opens the path.
    void launch(const std::optional<QString>& path);
    // The one place where the video layer's pieces reach the image pipeline, the model and the
    // keys. Called by launch with what this build has.
    void install(VideoLayer layer);
    // A path handed over by a later launch opens as a new step; the window comes to the front.
    void openHanded(const QString& path);

    GalleryModel& model() { return *m_model; }
    MainWindow& window() { return *m_window; }
    MenuBar& menus() { return *m_menus; }
    HelpPresenter& help() { return *m_help; }
    VideoPreload& preload() { return *m_preload; }

private:
    // First, so that it goes last.
    AppServices m_services;
    std::unique_ptr<GalleryModel> m_model;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowDialogs> m_dialogs;
    EventMonitors* m_monitors = nullptr;
    MenuBar* m_menus = nullptr;
    HelpPresenter* m_help = nullptr;
    VideoPreload* m_preload = nullptr;
};
