#include "ui/editor/video_stage.h"

#include "core/motion.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "ui/common/clock_tween.h"
#include "ui/common/divider_line.h"
#include "ui/common/pointer_hider.h"
#include "ui/common/viewer_background.h"
#include "ui/editor/timeline_background.h"
#include "ui/editor/video_canvas.h"
#include "ui/editor/video_surface.h"
#include "ui/editor/video_timeline.h"
#include "video/video_controller.h"
#include "video/video_frames.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool isPointerMove(const QEvent* event) {
    return event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove;
}

} // namespace

VideoStage::FloatingFrame VideoStage::floatingFrame(QSize stage, int panelHeight) {
    const int width = qMax(0, qMin(floatingMaxWidth, stage.width() - 2 * floatingSide));
    const int x = (stage.width() - width) / 2;
    const int y = stage.height() - floatingBottom - panelHeight;
    const QRect panel(x, y, width, panelHeight);
    return {panel, panel.adjusted(-floatingSide, 0, floatingSide, floatingBottom)};
}

VideoStage::VideoStage(GalleryModel& model, const EditorServices& services, QWidget* parent)
    : QWidget(parent), m_model(model), m_services(services), m_surface(makeSurface()),
      m_canvas(new VideoCanvas(model, m_surface ? m_surface : new QWidget, this)),
      m_dockedPlace(new QWidget(this)), m_divider(dividerLine(Qt::Horizontal, m_dockedPlace)),
      m_placeholder(new QWidget(m_dockedPlace)), m_floatingArea(new QWidget(this)),
      m_slide(new ClockTween(1, this)) {
    setObjectName(QStringLiteral("videoStage"));
    setMouseTracking(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_canvas, 1);
    column->addWidget(m_dockedPlace);
    auto* docked = new QVBoxLayout(m_dockedPlace);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(0);
    docked->addWidget(m_divider);
    // The bar's own height: when it comes, the picture above keeps its size.
    m_placeholder->setFixedHeight(VideoTimeline::foldedHeight);
    docked->addWidget(m_placeholder);
    m_floatingArea->setObjectName(QStringLiteral("floatingControls"));
    m_floatingArea->setAttribute(Qt::WA_Hover);
    m_floatingArea->hide();
    connect(m_slide, &ClockTween::moved, this, [this] {
        placeFloating();
        fadeFloating();
    });
    connect(&m_model, &GalleryModel::willChange, &m_refresh, &Coalescer::trigger);
    connect(&Settings::current(), &Settings::changed, this, [this](const QString& key) {
        if (key == viewerBackground::key)
            m_refresh.trigger();
    });
    refresh();
}

// The bars and frames refer to the video: they go first.
VideoStage::~VideoStage() {
    unbind();
}

VideoSurface* VideoStage::makeSurface() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return nullptr;
    return new VideoSurface(MpvClient::Sound::system);
}

VideoController* VideoStage::video() const {
    return m_video;
}

VideoStage::Look VideoStage::look() const {
    Look look;
    look.video = qobject_cast<VideoController*>(m_model.editing().video());
    look.fullScreen = m_model.view().isFullScreen();
    look.playing = look.video && look.video->isPlaying();
    look.background = viewerBackground::color(viewerBackground::stored(), palette());
    return look;
}

void VideoStage::refresh() {
    const Look next = look();
    if (m_shown && next == *m_shown)
        return;
    const bool first = !m_shown || next.video != m_shown->video;
    if (first)
        bind(next.video);
    if (!m_shown || next.background != m_shown->background) {
        m_canvas->setBackground(next.background);
        if (m_surface)
            m_surface->setBackground(next.background);
    }
    if (!m_shown || next.fullScreen != m_shown->fullScreen)
        showFullScreen(next.fullScreen);
    // A change of either wakes the stage, but not the first display of a video.
    const bool woken = m_shown && !first &&
                       (next.fullScreen != m_shown->fullScreen || next.playing != m_shown->playing);
    m_shown = next;
    if (woken)
        wake();
}

void VideoStage::bind(VideoController* video) {
    unbind();
    m_controlsVisible = true;
    m_hoveringControls = false;
    m_slide->jumpTo(1);
    if (!video)
        return;
    m_video = video;
    // The model drops a torn-down video at once: what refers to it goes before.
    connect(video, &VideoController::tornDown, this, [this] {
        unbind();
        m_shown.reset();
    });
    connect(video, &OpenVideo::willChange, &m_refresh, &Coalescer::trigger);
    m_frames =
        std::make_unique<VideoFrames>(*video, m_services.frameWorkers, m_services.storyboards);
    m_canvas->setVideo(video);
    m_floating =
        new VideoTimeline(m_model, *video, *m_frames, m_services, true, this, m_floatingArea);
    trackPointer(m_floating);
    placeFloating();
    // The first frame of a video shows the picture over an empty strip; the bar follows a turn
    // later.
    QTimer::singleShot(0, this, [this, video = QPointer<VideoController>(video)] {
        if (video && video == m_video)
            buildDocked();
    });
}

void VideoStage::unbind() {
    m_idle.reset();
    if (m_video)
        disconnect(m_video, nullptr, this, nullptr);
    m_video = nullptr;
    m_canvas->setVideo(nullptr);
    delete m_docked;
    m_docked = nullptr;
    delete m_floating;
    m_floating = nullptr;
    m_frames.reset();
    m_placeholder->show();
}

void VideoStage::buildDocked() {
    if (m_docked || !m_video)
        return;
    m_docked =
        new VideoTimeline(m_model, *m_video, *m_frames, m_services, false, this, m_dockedPlace);
    m_placeholder->hide();
    m_dockedPlace->layout()->addWidget(m_docked);
    trackPointer(m_docked);
}

void VideoStage::showFullScreen(bool fullScreen) {
    m_dockedPlace->setVisible(!fullScreen);
    m_floatingArea->setVisible(fullScreen);
    m_floatingArea->raise();
    placeFloating();
}

void VideoStage::wake() {
    if (!m_controlsVisible)
        setControlsVisible(true);
    m_idle = std::make_unique<QObject>();
    Clock::current().callAfter(idleDelay, m_idle.get(), [this] { idleEnded(); });
}

// Whether the video plays and the pointer is on the controls is asked only now: a video paused
// at this moment keeps its controls and pointer until the next wake.
void VideoStage::idleEnded() {
    m_idle.reset();
    if (!m_video || !m_video->isPlaying() || m_hoveringControls)
        return;
    PointerHider::hideUntilMoved(this);
    if (m_model.view().isFullScreen())
        setControlsVisible(false);
}

void VideoStage::setControlsVisible(bool visible) {
    m_controlsVisible = visible;
    m_slide->moveTo(visible ? 1.0 : 0.0, Motion::snappy());
}

// They fade as they slide. The effect draws them through a picture of their own, so it is there
// only while they move.
void VideoStage::fadeFloating() {
    if (!m_slide->isMoving()) {
        m_floatingArea->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_floatingArea->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect;
        m_floatingArea->setGraphicsEffect(effect);
    }
    effect->setOpacity(m_slide->value());
}

// The controls slide down out of the stage as the slide runs to 0.
void VideoStage::placeFloating() {
    if (!m_floating)
        return;
    const QMargins shadow = TimelineBackground::shadowMargins(true);
    const int panelHeight = m_floating->sizeHint().height() - shadow.top() - shadow.bottom();
    const FloatingFrame frame = floatingFrame(size(), panelHeight);
    const double shown = m_slide->value();
    const int drop = static_cast<int>((1 - shown) * (height() - frame.area.top()));
    m_floatingArea->setGeometry(frame.area.translated(0, drop));
    m_floating->setGeometry(frame.panel.translated(-frame.area.topLeft()) + shadow);
}

// Every movement over the stage must reach the idle rule, also over widgets that would not
// otherwise hear of a movement without a button held.
void VideoStage::trackPointer(QWidget* widget) {
    widget->setMouseTracking(true);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setMouseTracking(true);
}

bool VideoStage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_floatingArea &&
        (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        m_hoveringControls = event->type() == QEvent::Enter;
    // The floating bar asks for another height as the editor under its row opens and folds away:
    // the panel, and the area that keeps the controls up, follow it.
    if (watched == m_floatingArea && event->type() == QEvent::LayoutRequest)
        placeFloating();
    if (isPointerMove(event) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget))
            wake();
    }
    return QWidget::eventFilter(watched, event);
}

void VideoStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFloating();
}

void VideoStage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

// A stage off the screen hides neither the pointer nor the controls.
void VideoStage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
    m_idle.reset();
}
