/*
 * Lays out three columns in a splitter and keeps the window's frame in step with the model. The
 * constructor builds the widgets, wires the signals and then applies the current state once; after
 * that a published command state runs through rebuild(), which updates title, toolbar, inspector
 * and alerts. The viewer's background takes its own path, repainted when its setting or the
 * palette changes. The sidebar is shown or hidden directly by a toolbar signal, outside rebuild().
 */
#include "ui/window/content_frame.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "platform/settings.h"
#include "ui/commands/command_state_store.h"
#include "ui/common/viewer_background.h"
#include "ui/window/drop_outline.h"
#include "ui/window/window_alerts.h"
#include "ui/window/window_drop.h"
#include "ui/window/window_title.h"
#include "ui/window/window_toolbar.h"

#include <QEvent>
#include <QMainWindow>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

struct ColumnWidth {
    int minimum;
    int ideal;
    int maximum;
};
constexpr ColumnWidth sidebarWidth{180, 210, 300};
constexpr ColumnWidth inspectorWidth{250, 280, 360};

QWidget* column(const QString& name, const ColumnWidth& width, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setMinimumWidth(width.minimum);
    widget->setMaximumWidth(width.maximum);
    return widget;
}

} // namespace

// The splitter takes in the panes as they are created with it as parent, so the order sidebar,
// viewer, inspector is also the order on screen and the index order used below.
ContentFrame::ContentFrame(GalleryModel& model, QMainWindow& window)
    : QWidget(&window), m_model(model), m_commands(new CommandStateStore(model, this)),
      m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_sidebar(column(QStringLiteral("sidebar"), sidebarWidth, m_splitter)),
      m_viewer(new QWidget(m_splitter)),
      m_inspector(column(QStringLiteral("inspector"), inspectorWidth, m_splitter)),
      m_toolbar(new WindowToolbar(model, &window)), m_alerts(new WindowAlerts(model, window)),
      m_outline(new DropOutline(&window)) {
    m_viewer->setObjectName(QStringLiteral("viewer"));
    m_viewer->setAutoFillBackground(true);
    // The content takes the keys its children leave, not a toolbar button; a click on the photo,
    // the filmstrip or the grid (which take no focus of their own) takes them from the sidebar's
    // search field.
    m_viewer->setFocusPolicy(Qt::StrongFocus);
    m_splitter->setChildrenCollapsible(false);
    // Index 1 is the viewer, which takes the extra width when the window grows.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarWidth.ideal, smallest.width(), inspectorWidth.ideal});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    setMinimumSize(smallest);
    window.setCentralWidget(this);
    window.addToolBar(Qt::TopToolBarArea, m_toolbar);
    new WindowDrop(
        window, [this](bool lit) { m_outline->setLit(lit); },
        [this](const QString& path) { m_model.browsing().open(path, HistoryStep::newStep); });
    connect(m_toolbar, &WindowToolbar::sidebarToggled, this, &ContentFrame::toggleSidebar);
    connect(&Settings::current(), &Settings::changed, this, [this](const QString& key) {
        if (key == viewerBackground::key)
            paintViewerBackground();
    });
    connect(m_commands, &CommandStateStore::published, this, &ContentFrame::rebuild);
    paintViewerBackground();
    // The signal reports later changes, so the state already held is applied by hand.
    rebuild(m_commands->state());
}

QSize ContentFrame::neededSize() const {
    // Hidden columns count too: the inspector may show later in a window already at its minimum.
    QSize needed(m_splitter->handleWidth() * (m_splitter->count() - 1), 0);
    // Three columns have two handles between them; the side columns add at least 180 + 250 = 430
    // to the width, while the height is that of the tallest column.
    for (int i = 0; i < m_splitter->count(); ++i) {
        const QWidget* column = m_splitter->widget(i);
        const QSize least = column->minimumSizeHint().expandedTo(column->minimumSize());
        needed = QSize(needed.width() + least.width(), qMax(needed.height(), least.height()));
    }
    return needed;
}

void ContentFrame::rebuild(const CommandState& state) {
    window()->setWindowTitle(
        WindowTitle::joined(WindowTitle::title(m_model), WindowTitle::subtitle(m_model)));
    m_toolbar->refresh(state);
    m_inspector->setVisible(state.showingInspector);
    m_alerts->refresh();
}

void ContentFrame::paintViewerBackground() {
    // The colour is worked out from the frame's own palette, not the viewer's, which already holds
    // the last colour set here.
    QPalette palette = m_viewer->palette();
    palette.setColor(QPalette::Window,
                     viewerBackground::color(viewerBackground::stored(), QWidget::palette()));
    m_viewer->setPalette(palette);
}

void ContentFrame::toggleSidebar() {
    // isHidden() tells whether the sidebar itself was hidden; isVisible() is also false while the
    // window is not shown, and the toggle would then fail to hide it.
    m_sidebar->setVisible(m_sidebar->isHidden());
}

void ContentFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        paintViewerBackground();
    QWidget::changeEvent(event);
}
