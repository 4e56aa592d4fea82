/*
 * Decides which page the viewer pane shows and keeps that page's parts in step with the model. A
 * model change, or a change of the background setting, triggers the coalescer, which runs refresh:
 * it takes a snapshot with read, compares it with the last one and, where they differ, updates the
 * empty-folder text, the single-item page, the stack and the status message in that order. The
 * first three steps compare the new snapshot with m_state, so it is replaced only after them,
 * while the message is placed from m_state and so comes last.
 */
#include "ui/viewer/detail_view.h"

#include "core/display_names.h"
#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/coalescer.h"
#include "platform/settings.h"
#include "platform/start_trace.h"
#include "ui/common/divider_line.h"
#include "ui/common/empty_state.h"
#include "ui/common/hud_background.h"
#include "ui/common/materialize_effect.h"
#include "ui/common/viewer_background.h"
#include "ui/viewer/fade_cover.h"
#include "ui/viewer/photo_canvas.h"
#include "ui/viewer/sliding_block.h"
#include "ui/viewer/status_hud.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int filmstripHeight = 76;

// The gap from the pane's bottom edge to the status message. With a current item, an open video
// adds to the base, and adds more while it is being edited: with the filmstrip on, 100 becomes 156
// or 240; with it off, 24 becomes 80 or 164.
int insetFor(const GalleryModel& model) {
    if (!model.browsing().currentURL())
        return 24;
    const int base = model.view().filmstripVisible() ? 100 : 24;
    if (!model.editing().video())
        return base;
    return base + (model.editing().isEditingVideo() ? 140 : 56);
}

// The order of the tests is the order of precedence. A project hides everything else, and a scan
// shows its progress only while there is no current item, so a scan that goes on behind an open
// photo does not take the photo away. Past the third test there is a current item.
QString stateKey(const GalleryModel& model) {
    if (model.projects().isShowingProject())
        return QStringLiteral("project");
    if (model.browsing().isScanning() && !model.browsing().currentURL())
        return QStringLiteral("loading");
    if (!model.browsing().currentURL())
        return model.browsing().folder() ? QStringLiteral("empty") : QStringLiteral("welcome");
    if (model.view().viewMode() == ViewMode::grid)
        return QStringLiteral("grid");
    return model.browsing().isVideo() ? QStringLiteral("video") : QStringLiteral("photo");
}

// The page for a state key: a video shows in the single-item page like a photo.
QString pageFor(const QString& key) {
    return key == QLatin1String("video") ? QStringLiteral("photo") : key;
}

} // namespace

// The pages are made as children of m_stack, so it has to be initialized before them.
// makeSinglePage assigns m_filmstripBlock and m_filmstrip, which are declared after m_single: a
// default initializer on either would run later and wipe the pointer.
DetailView::DetailView(GalleryModel& model, ImagePipeline& pipeline, QWidget* parent)
    : QWidget(parent), m_model(model), m_pipeline(pipeline),
      m_refresh(new Coalescer([this] { refresh(); }, this)), m_stack(new QStackedWidget(this)),
      m_welcome(new EmptyState(QStringLiteral("photo.on.rectangle.angled"), tr("No Photo Open"),
                               m_stack)),
      m_emptyFolder(new EmptyState(QStringLiteral("folder"), tr("No Photos or Videos"), m_stack)),
      m_loading(makeLoadingPage()), m_grid(new QWidget(m_stack)), m_project(new QWidget(m_stack)),
      m_single(makeSinglePage()) {
    setObjectName(QStringLiteral("detailView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_welcome->setObjectName(QStringLiteral("welcome"));
    m_welcome->setDescription(tr("Open a photo, a video or a folder; everything in the folder "
                                 "follows in order. You can also drag files into this window."));
    m_welcome->addButton(
        tr("Open…"), [this] { m_model.browsing().chooseFile(); }, true);
    m_emptyFolder->setObjectName(QStringLiteral("empty"));
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setLayout(new QVBoxLayout);
    m_grid->layout()->setContentsMargins(0, 0, 0, 0);
    m_project->setObjectName(QStringLiteral("project"));
    m_project->setLayout(new QVBoxLayout);
    m_project->layout()->setContentsMargins(0, 0, 0, 0);
    // showPage finds a page by its object name, so each page added here must carry the name that
    // pageFor gives for its state.
    for (QWidget* page : {static_cast<QWidget*>(m_welcome), static_cast<QWidget*>(m_emptyFolder),
                          m_loading, m_grid, m_project, m_single})
        m_stack->addWidget(page);
    connect(&m_model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
    // The background is part of the snapshot but comes from the settings, not the model, so its
    // key has to be watched separately.
    connect(&Settings::current(), &Settings::changed, this, [this](const QString& key) {
        if (key == viewerBackground::key)
            m_refresh->trigger();
    });
    // Called directly and not through the coalescer, so that a page is chosen and m_state is
    // filled by the time the constructor returns.
    refresh();
}

QWidget* DetailView::makeLoadingPage() {
    auto* page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("loading"));
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* bar = new QProgressBar(page);
    // An empty range makes the bar a busy indicator, as the scan gives no count to measure
    // against.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    auto* label = new QLabel(tr("Finding photos…"), page);
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget* DetailView::makeSinglePage() {
    auto* page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("photo"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_filmstripBlock = new SlidingBlock(page);
    m_filmstripBlock->setObjectName(QStringLiteral("filmstripBlock"));
    auto* block = new QVBoxLayout(m_filmstripBlock->content());
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    block->addWidget(dividerLine(Qt::Horizontal, m_filmstripBlock->content()));
    m_filmstrip = new QWidget(m_filmstripBlock->content());
    m_filmstrip->setObjectName(QStringLiteral("filmstripSlot"));
    m_filmstrip->setMinimumHeight(filmstripHeight);
    m_filmstrip->setLayout(new QVBoxLayout);
    m_filmstrip->layout()->setContentsMargins(0, 0, 0, 0);
    block->addWidget(m_filmstrip);
    // The block is added without a stretch. The canvas or the stage is later inserted above it at
    // index 0 with stretch 1, and so takes the height the filmstrip leaves.
    column->addWidget(m_filmstripBlock);
    return page;
}

// Gathers in one value what the pane depends on, so that refresh can tell by a single comparison
// whether there is anything to do. Something new for the pane to show has to be added to State and
// filled here, or a change of it alone would be passed over.
DetailView::State DetailView::read(const GalleryModel& model) {
    State state;
    state.detailState = stateKey(model);
    state.page = pageFor(state.detailState);
    if (model.browsing().folder())
        state.folderName = DisplayNames::name(*model.browsing().folder());
    state.canGoBack = !model.browsing().backHistory().isEmpty();
    state.canGoUp = model.browsing().parentFolder().has_value();
    state.filmstripVisible = model.view().filmstripVisible();
    state.hasVideo = model.editing().video() != nullptr;
    state.hudInset = insetFor(model);
    state.toast = model.view().toast();
    state.background = viewerBackground::color(viewerBackground::stored(), QApplication::palette());
    return state;
}

QWidget* DetailView::currentPage() const {
    return m_stack->currentWidget();
}

void DetailView::refresh() {
    const State next = read(m_model);
    // The page name is checked too, so an equal snapshot still repairs a stack that stands on
    // another page.
    if (next == m_state && m_stack->currentWidget()->objectName() == next.page)
        return;
    // The content is updated before the switch, so a page comes up complete. It also means that
    // updateSingle still sees whether the single-item page was on screen before this change.
    updateEmptyFolder(next);
    updateSingle(next);
    showPage(next);
    m_state = next;
    updateHud(next);
}

void DetailView::showPage(const State& next) {
    auto* page = m_stack->findChild<QWidget*>(next.page, Qt::FindDirectChildrenOnly);
    // The key is compared and not the page: going from a photo to a video stays on the page named
    // photo, yet the key changes from photo to video and the page fades in. Going from one photo
    // to the next changes neither, and the page does not fade.
    const bool keyChanged = next.detailState != m_state.detailState;
    m_stack->setCurrentWidget(page);
    if (keyChanged)
        FadeCover::fadeIn(*page, Motion::resolved(Motion::fade()));
    if (next.page == QLatin1String("photo"))
        StartTrace::mark("page");
}

void DetailView::updateEmptyFolder(const State& next) {
    // The description is tested as well because the first snapshot can equal the default one, with
    // no folder and nowhere to go, and the page would then never get its text.
    if (next.folderName == m_state.folderName && next.canGoBack == m_state.canGoBack &&
        next.canGoUp == m_state.canGoUp && !m_emptyFolder->description().isEmpty())
        return;
    m_emptyFolder->setDescription(tr("There’s nothing to show in “%1”. Double-click a subfolder "
                                     "in the sidebar, or go back.")
                                      .arg(next.folderName));
    // The buttons are rebuilt from nothing, since either may have come or gone; without the
    // clearing, each update would add to the old ones.
    m_emptyFolder->clearButtons();
    if (next.canGoBack)
        m_emptyFolder->addButton(tr("Back"), [this] { m_model.browsing().goBack(); });
    if (next.canGoUp)
        m_emptyFolder->addButton(tr("Go to Enclosing Folder"),
                                 [this] { m_model.browsing().goUp(); });
}

void DetailView::updateSingle(const State& next) {
    const bool single = next.page == QLatin1String("photo");
    // Without a stage maker this stays false for a video, which then takes the path of a photo and
    // is drawn by the canvas.
    const bool stage = single && next.hasVideo && m_makeStage;
    if (!single || stage) {
        // Leaving the photo discards the canvas and its gesture state. The canvas and the
        // filmstrip make way before the stage shows, so that it is laid out once, in its place.
        delete m_canvas;
        m_canvas = nullptr;
        if (stage)
            showFilmstrip(next);
        showStage(stage);
        return;
    }
    // The stage is hidden before the canvas goes in, so the two do not share the page's height.
    // From one photo to the next the canvas is kept, and follows the model by itself.
    showStage(false);
    if (!m_canvas) {
        m_canvas = new PhotoCanvas(m_model, m_pipeline, next.background, m_single);
        static_cast<QVBoxLayout*>(m_single->layout())->insertWidget(0, m_canvas, 1);
    }
    m_canvas->setBackground(next.background);
    showFilmstrip(next);
}

// On screen the filmstrip slides as it is turned on or off. When it comes or goes with the kind
// of item shown, the page fades in anew and the strip is simply there or not, as it is on a page
// not yet shown: the picture is laid out once, at its size.
void DetailView::showFilmstrip(const State& next) {
    const bool sameKind = next.detailState == m_state.detailState;
    m_filmstripBlock->follow(next.filmstripVisible, sameKind && m_single->isVisible());
}

void DetailView::showStage(bool shown) {
    if (shown && !m_stage) {
        m_stage = m_makeStage(m_single);
        static_cast<QVBoxLayout*>(m_single->layout())->insertWidget(0, m_stage, 1);
    }
    // The stage is only hidden, never deleted here, so the next video finds the same widget again.
    if (m_stage)
        m_stage->setVisible(shown);
}

void DetailView::updateHud(const State& next) {
    // Messages are told apart by id, so a refresh for another reason leaves the widget in place.
    // With a new id the old widget is handed to dismiss and forgotten here, after which placeHud
    // no longer moves it.
    const bool same = m_hud && next.toast && m_hud->toast().id == next.toast->id;
    if (!same) {
        if (m_hud)
            MaterializeEffect::dismiss(m_hud);
        m_hud = nullptr;
        if (next.toast) {
            m_hud = new StatusHud(m_model, *next.toast, this);
            m_hud->show();
            MaterializeEffect::show(m_hud);
        }
    }
    if (m_hud) {
        // Raised on each refresh that leaves a message, so that it stays above the stack, and
        // placed again because the inset may have changed with the filmstrip or the video.
        m_hud->raise();
        placeHud();
    }
}

void DetailView::placeHud() {
    if (!m_hud)
        return;
    // The width is the smallest of the wished width, the widget's maximum and the pane's own
    // width, so a narrow pane squeezes the message instead of cutting it off at both sides.
    const int width = std::min(m_hud->sizeHint().width(), m_hud->maximumWidth());
    const int fitted = std::min(width, this->width());
    const int height = m_hud->sizeHint().height();
    // The shadow's margin is inside the widget; the inset is measured to the shape.
    const int bottom = this->height() - m_state.hudInset + HudBackground::shadowMargin;
    m_hud->setGeometry((this->width() - fitted) / 2, bottom - height, fitted, height);
}

void DetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHud();
}
