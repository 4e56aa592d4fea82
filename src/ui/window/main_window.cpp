#include "ui/window/main_window.h"

#include "model/gallery_model.h"
#include "platform/coalescer.h"
#include "platform/settings.h"
#include "ui/inspector/inspector_view.h"

#include <QCloseEvent>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr QSize defaultSize{1200, 820};
constexpr QSize smallestSize{980, 600};
constexpr int sidebarWidth = 260;
constexpr int inspectorWidth = 280;

QWidget* pane(const QString& name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

} // namespace

const QString MainWindow::frameKey = QStringLiteral("VeltoMainWindow");

MainWindow::MainWindow(GalleryModel& model, QWidget* parent)
    : QMainWindow(parent), m_model(model), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_sidebar(pane(QStringLiteral("sidebar"), m_splitter)),
      m_viewer(pane(QStringLiteral("viewer"), m_splitter)),
      m_inspector(pane(QStringLiteral("inspector"), m_splitter)),
      m_refresh(new Coalescer([this] { refresh(); }, this)) {
    setWindowTitle(QStringLiteral("Morvane"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarWidth, defaultSize.width() - sidebarWidth, inspectorWidth});
    setCentralWidget(m_splitter);
    setMinimumSize(smallestSize);
    placeOnScreen();
    auto* inspectorLayout = new QVBoxLayout(m_inspector);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    inspectorLayout->addWidget(new InspectorView(m_model));
    connect(&m_model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
    refresh();
}

void MainWindow::placeOnScreen() {
    resize(defaultSize);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // A frame saved by an earlier run replaces the centred default.
    const QVariant saved = Settings::shared().value(frameKey);
    if (saved.typeId() == QMetaType::QByteArray)
        restoreGeometry(saved.toByteArray());
}

void MainWindow::refresh() {
    m_inspector->setVisible(m_model.showingInspector());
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
    Settings::shared().setValue(frameKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        m_model.setFullScreen(isFullScreen());
    QMainWindow::changeEvent(event);
}
