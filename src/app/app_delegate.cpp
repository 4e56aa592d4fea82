#include "app/app_delegate.h"

#include "app/event_monitors.h"
#include "app/focus_return.h"
#include "app/help_presenter.h"
#include "app/legacy_defaults.h"
#include "app/menu_bar.h"
#include "app/video_layer.h"
#include "app/video_preload.h"
#include "core/folder_order.h"
#include "core/gallery_scanner.h"
#include "core/image_pipeline.h"
#include "core/preference.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/beep.h"
#include "platform/icon_theme.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/start_trace.h"
#include "ui/common/viewer_background.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/window/content_frame.h"
#include "ui/window/main_window.h"
#include "ui/window/window_dialogs.h"

#include <QApplication>
#include <QFileInfo>

std::optional<QString> AppDelegate::launchPath(const QList<QByteArray>& arguments) {
    if (arguments.size() < 2)
        return std::nullopt;
    const QByteArray& first = arguments.at(1);
    if (first.isEmpty() || first.startsWith('-'))
        return std::nullopt;
    const std::optional<QString> path = paths::fromNative(first);
    if (!path)
        return std::nullopt;
    return QFileInfo(*path).absoluteFilePath();
}

AppDelegate::AppDelegate() {
    LegacyDefaults::migrate(m_services.settings());
    m_model = std::make_unique<GalleryModel>();
    setUpIconTheme();
    Beep::setSound(&QApplication::beep);
    // Closing the main window quits; a pending change of a folder's own order is written first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { FolderOrder::save(); });
}

AppDelegate::~AppDelegate() {
    m_model->view().setWindow(nullptr, nullptr);
}

void AppDelegate::launch(const std::optional<QString>& path) {
    Preference::registerDefaults(m_services.settings());
    m_services.currentRows().follow(*m_model);
    // The folder is read, and the photo to show decoded, while the window is made: the window
    // shows the photo as soon as it can be drawn. The reading starts before anything else on a
    // video too, since loading the video libraries holds the dynamic loader, and with it the
    // start of every new thread, the reading's own included, for a tenth of a second.
    if (path)
        m_model->browsing().open(*path, HistoryStep::newStep);
    m_window = std::make_unique<MainWindow>(*m_model, m_services.forWindow());
    m_dialogs = std::make_unique<WindowDialogs>(m_window.get());
    m_model->view().setWindow(m_window.get(), m_dialogs.get());
    m_monitors = new EventMonitors(*m_model, *m_window, this);
    qApp->installEventFilter(m_monitors);
    qApp->installEventFilter(new FocusReturn(this));
    install(VideoLayer::available());
    CommandStateStore& commands = m_window->frame().commandState();
    m_menus = new MenuBar(*m_model, commands, *m_window, this);
    m_help = new HelpPresenter(*m_model, commands, m_window.get(), this);
    m_window->bringToFront();
    StartTrace::mark("window");
    // Launched on a video, playback is readied while its folder is read.
    if (path && GalleryScanner::isVideo(*path))
        m_preload->start();
}

void AppDelegate::install(VideoLayer layer) {
    m_services.pipeline().setVideoDecode(std::move(layer.thumbnail));
    m_model->editing().setVideoMaker(std::move(layer.openVideo));
    m_model->editing().setPreviewMaker(std::move(layer.preview));
    m_model->setMediaWork(std::move(layer.media));
    m_model->editing().setMediaReader(std::move(layer.reader));
    m_monitors->setVideoKeys(std::move(layer.keys));
    delete m_preload;
    m_preload = new VideoPreload(*m_model, *m_window, std::move(layer.preload), this);
}

void AppDelegate::openHanded(const QString& path) {
    if (!path.isEmpty())
        m_model->browsing().open(path, HistoryStep::newStep);
    m_window->bringToFront();
}
