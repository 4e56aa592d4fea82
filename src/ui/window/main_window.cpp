#include "ui/window/main_window.h"

#include "model/gallery_list_model.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "platform/clock.h"
#include "platform/frame_notice.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/video_stage.h"
#include "ui/grid/filmstrip.h"
#include "ui/grid/grid_view.h"
#include "ui/inspector/inspector_view.h"
#include "ui/rename/floating_rename_host.h"
#include "ui/sidebar/sidebar_actions.h"
#include "ui/sidebar/sidebar_open.h"
#include "ui/sidebar/sidebar_view.h"
#include "ui/viewer/detail_view.h"
#include "ui/viewer/project_grid.h"
#include "ui/window/content_frame.h"
#include "ui/window/window_services.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The content's: the window adds its menu bar.
constexpr QSize defaultSize{1200, 820};

// The pane shows content edge to edge.
void fill(QWidget* pane, QWidget* content) {
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace

const QString MainWindow::frameKey = QStringLiteral("VeltoMainWindow");

MainWindow::MainWindow(GalleryModel& model, const WindowServices& services, QWidget* parent)
    : QMainWindow(parent), m_model(model), m_frame(new ContentFrame(model, *this)) {
    auto* detail = new DetailView(m_model, services.pipeline);
    detail->setStageMaker(
        [this, editor = EditorServices{services.frameWorkers, services.storyboards,
                                       services.pipeline, services.waveforms}](QWidget* parent) {
            return new VideoStage(m_model, editor, parent);
        });
    fill(viewerPane(), detail);
    // The filmstrip and the grid show the same rows.
    auto* rows = new GalleryListModel(m_model, this);
    detail->filmstripSlot()->layout()->addWidget(new Filmstrip(m_model, *rows, services.pipeline));
    detail->gridSlot()->layout()->addWidget(new GridView(m_model, *rows, services.pipeline));
    detail->projectSlot()->layout()->addWidget(
        new ProjectGrid(m_model, services.pipeline, services.drags, services.waveforms));
    fill(inspectorPane(), new InspectorView(m_model));
    auto* sidebar = new SidebarView(m_model, services.pipeline, services.folders,
                                    services.currentRows, services.drags);
    fill(sidebarPane(), sidebar);
    new SidebarActions(m_model, *sidebar, QDir::homePath(), sidebar);
    new FloatingRenameHost(m_model, m_frame);
    connect(&sidebar->opener(), &SidebarOpen::opening, this,
            [this](const QString& url) { m_openingFromSidebar = url; });
    connect(&m_model, &GalleryModel::currentURLChanged, this, &MainWindow::showOpened);
    connect(sidebar, &SidebarView::searchLeft, this, &MainWindow::giveKeysToViewer);
    // Keys pressed before anything shows are the viewer's, not the first toolbar button's.
    viewerPane()->setFocus();
    // No minimum of its own: the content's, with the menu bar and the toolbar, is the window's;
    // it shrinks on a screen too small for it (fitOnScreen).
}

// What the sidebar opened has come: the viewer's keys reach the viewer again, so that Return opens
// the editor of the video shown rather than a sidebar row.
void MainWindow::showOpened(const std::optional<QString>& current) {
    if (!m_openingFromSidebar || !current ||
        (*current != *m_openingFromSidebar && paths::parent(*current) != *m_openingFromSidebar))
        return;
    m_openingFromSidebar.reset();
    giveKeysToViewer();
}

void MainWindow::giveKeysToViewer() {
    viewerPane()->setFocus(Qt::OtherFocusReason);
    m_model.view().setSidebarFocused(false);
}

QWidget* MainWindow::sidebarPane() const {
    return m_frame->sidebarPane();
}

QWidget* MainWindow::viewerPane() const {
    return m_frame->viewerPane();
}

QWidget* MainWindow::inspectorPane() const {
    return m_frame->inspectorPane();
}

QSize MainWindow::firstSize(QSize available, QSize minimum, QSize chrome) {
    return (defaultSize + chrome).boundedTo(available).expandedTo(minimum);
}

MainWindow::FrameFit MainWindow::fittedFrame(QRect frame, const QList<QRect>& screens,
                                             QSize minimum, QSize needed) {
    if (screens.isEmpty())
        return {frame, minimum};
    const auto overlap = [&frame](const QRect& area) {
        const QRect common = area.intersected(frame);
        return qint64(common.width()) * common.height();
    };
    const auto holdsCentre = [&frame](const QRect& area) { return area.contains(frame.center()); };
    auto landing = std::ranges::find_if(screens, holdsCentre);
    if (landing == screens.cend())
        landing = std::ranges::max_element(screens, {}, overlap);
    const QRect area = overlap(*landing) > 0 ? *landing : screens.first();
    const QSize least = minimum.boundedTo(area.size()).expandedTo(needed);
    if (area.contains(frame))
        return {frame, least};
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(least);
    const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - size.width()));
    const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - size.height()));
    return {{QPoint(x, y), size}, least};
}

void MainWindow::placeOnScreen() {
    // A platform that knows the desktop's frame before the window shows tells it once the window
    // exists; others tell it later (fitOnceFrameKnown).
    create();
    const QVariant saved = Settings::current().value(frameKey);
    if (saved.typeId() != QMetaType::QByteArray || !restoreGeometry(saved.toByteArray()))
        placeFirstTime();
    fitOnScreen();
}

void MainWindow::fitOnScreen() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    QList<QRect> areas;
    if (primary)
        areas.append(primary->availableGeometry());
    for (const QScreen* each : QGuiApplication::screens())
        if (each != primary)
            areas.append(each->availableGeometry());
    // The desktop's frame around the window counts; so do the menu bar and the toolbar around
    // the content, whose minimum is the window's.
    const QMargins edges = desktopFrame();
    const QRect frame = geometry().marginsAdded(edges);
    const QSize margins = frame.size() - size();
    const QSize chrome = margins + minimumSizeHint() - m_frame->minimumSize();
    const FrameFit fit =
        fittedFrame(frame, areas, ContentFrame::smallest + chrome, m_frame->neededSize() + chrome);
    if (fit.minimum - chrome != m_frame->minimumSize()) {
        m_frame->setMinimumSize(fit.minimum - chrome);
        // The window's own minimum follows at once, so the resize below is not held to the old.
        layout()->activate();
    }
    // Such a window covers the screen as the desktop decides.
    if (fit.frame == frame || isMaximized() || isFullScreen())
        return;
    // The window itself is placed: a move of the frame would go by Qt's older idea of it.
    setGeometry(fit.frame.marginsRemoved(edges));
}

QMargins MainWindow::desktopFrame() const {
    const QWindow* window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void MainWindow::placeFirstTime() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The style's margins count in the minimum size only once the widgets are polished.
    ensurePolished();
    // The menu bar sits above the content; a menu bar the desktop shows elsewhere takes no room.
    const QWidget* menu = menuWidget();
    const QSize chrome(0, menu && menu->isVisibleTo(this) ? menu->sizeHint().height() : 0);
    const QRect available = screen->availableGeometry();
    resize(firstSize(available.size(), minimumSizeHint(), chrome));
    // The whole window is centred, its frame too where the desktop has told its size.
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void MainWindow::saveFrameSoon() {
    if (!m_placed)
        return;
    const quint64 change = ++m_frameChanges;
    Clock::current().callAfter(frameSaveDelay, this, [this, change] {
        if (change == m_frameChanges)
            saveFrame();
    });
}

void MainWindow::saveFrame() {
    Settings::current().setValue(frameKey, saveGeometry());
}

void MainWindow::bringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::leaveFullScreen() {
    setWindowState(windowState() & ~Qt::WindowFullScreen);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveFrame();
    QMainWindow::closeEvent(event);
}

void MainWindow::setVisible(bool visible) {
    if (visible && !m_placed) {
        placeOnScreen();
        m_placed = true;
    }
    QMainWindow::setVisible(visible);
}

// The first time the desktop's frame around the window is known, it counts in the fit too.
void MainWindow::fitOnceFrameKnown() {
    const QMargins edges = desktopFrame();
    const bool told = !edges.isNull() && edges.left() >= 0 && edges.top() >= 0 &&
                      edges.right() >= 0 && edges.bottom() >= 0;
    if (!m_placed || m_frameFitted || !told)
        return;
    m_frameFitted = true;
    fitOnScreen();
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // Qt reads the new frame only after this event has passed.
    if (frameNotice::tellsFrame(eventType, message))
        QMetaObject::invokeMethod(this, &MainWindow::fitOnceFrameKnown, Qt::QueuedConnection);
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    fitOnceFrameKnown();
    saveFrameSoon();
    QMainWindow::moveEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    fitOnceFrameKnown();
    saveFrameSoon();
    QMainWindow::resizeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        m_model.view().setFullScreen(isFullScreen());
        // The desktop places such a window, and gives it back its place when it leaves that
        // state, through moves and resizes on the way that no fit must take for the frame.
        if (isFullScreen() || isMaximized())
            m_frameFitted = true;
    }
    QMainWindow::changeEvent(event);
}
