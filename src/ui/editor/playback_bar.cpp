/*
 * Shows playback progress, lets the pointer scrub, and places a bubble with a frame and time over
 * the stage. Pointer handlers change the hover, drag and preview state and then trigger a
 * coalesced refresh, which compares a snapshot of everything shown with the last one and touches
 * the widgets only on a difference. Scrubs come in pairs: the first press begins one, and a
 * release, a lost release or hiding ends it. Previews are searched anew for each pointer position,
 * cancelling the search before.
 */
#include "ui/editor/playback_bar.h"

#include "core/motion.h"
#include "core/time_text.h"
#include "platform/clock.h"
#include "ui/editor/playback_bubble.h"
#include "video/video_controller.h"
#include "video/video_frames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr double trackOpacity = 0.18;
constexpr double hoverOpacity = 0.35;
constexpr double progressOpacity = 0.85;

// The bar as one adjustable element: its label, the playhead as its value, and steps of five
// seconds either way.
class PlaybackBarAccessible final : public QAccessibleWidget {
public:
    explicit PlaybackBarAccessible(PlaybackBar* bar)
        : QAccessibleWidget(bar, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return bar()->playheadText();
        return QAccessibleWidget::text(kind);
    }
    // The bar is presented as a single element without children.
    int childCount() const override { return 0; }
    QStringList actionNames() const override {
        return {QAccessibleActionInterface::increaseAction(),
                QAccessibleActionInterface::decreaseAction()};
    }
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::increaseAction())
            bar()->stepPlayhead(PlaybackBar::accessibleStep);
        else if (name == QAccessibleActionInterface::decreaseAction())
            bar()->stepPlayhead(-PlaybackBar::accessibleStep);
    }

private:
    // The cast holds because the factory below creates this interface only for a PlaybackBar.
    PlaybackBar* bar() const { return static_cast<PlaybackBar*>(widget()); }
};

QAccessibleInterface* accessibleBar(const QString& className, QObject* object) {
    if (className == QLatin1String("PlaybackBar") && object && object->isWidgetType())
        return new PlaybackBarAccessible(static_cast<PlaybackBar*>(object));
    // Null lets Qt try its other factories for the object.
    return nullptr;
}

void fillCapsule(QPainter& painter, const QRectF& shape, QColor colour, double opacity) {
    colour.setAlphaF(opacity);
    QPainterPath path;
    const double radius = shape.height() / 2;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

// The bubble is a child of the stage, not of the bar, so it can be drawn outside the bar's own
// rectangle.
PlaybackBar::PlaybackBar(VideoController& video, VideoFrames& frames, QWidget* stage,
                         QWidget* parent)
    : QWidget(parent), m_video(video), m_frames(frames), m_stage(stage),
      m_bubble(new PlaybackBubble(stage)), m_activeAnimation(new QVariantAnimation(this)) {
    // A static local is initialised once, so the factory is installed by the first bar and not
    // again by later ones. The comma expression only supplies a value to store.
    static const bool accessible = (QAccessible::installFactory(accessibleBar), true);
    Q_UNUSED(accessible);
    setAccessibleName(tr("Timeline"));
    // Without tracking, move events would come only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&video, &OpenVideo::willChange, &m_refresh, &Coalescer::trigger);
    connect(&video, &OpenVideo::playheadMoved, &m_refresh, &Coalescer::trigger);
    connect(m_activeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& at) {
        m_active = at.toDouble();
        m_refresh.trigger();
    });
    m_refresh.trigger();
}

PlaybackBar::~PlaybackBar() {
    cancelPreview();
    // The stage may already have deleted the bubble as its child; the guarded pointer is then null
    // and the delete does nothing.
    delete m_bubble.data();
}

QSize PlaybackBar::sizeHint() const {
    return {240, int(PlaybackBarLayout::height)};
}

QSize PlaybackBar::minimumSizeHint() const {
    return {int(PlaybackBarLayout::knobSide), int(PlaybackBarLayout::height)};
}

QString PlaybackBar::playheadText() const {
    return formatTime(m_video.playhead());
}

void PlaybackBar::stepPlayhead(double seconds) {
    m_video.seek(m_video.playhead() + seconds, true);
}

// --- What the bar shows.

double PlaybackBar::clampedX(double x) const {
    // During a drag the pointer may be far outside the bar, so its position is held between 0 and
    // the width.
    return std::clamp(x, 0.0, double(width()));
}

double PlaybackBar::timeAt(double x) const {
    // A width of 0 counts as 1 to avoid dividing by zero. At a duration of 120 seconds and a width
    // of 240, x = 60 gives 30 seconds.
    return m_video.duration() * x / std::max(width(), 1);
}

PlaybackBarLayout::Input PlaybackBar::layoutInput() const {
    PlaybackBarLayout::Input input;
    input.width = width();
    const double duration = m_video.duration();
    // Without a duration, progress is 0 rather than a division by zero.
    input.progress = duration > 0 ? m_video.playhead() / duration : 0;
    input.hoverX = m_hoverX;
    input.dragging = m_dragging;
    input.active = m_active;
    if (m_preview)
        input.preview = m_preview->size();
    return input;
}

PlaybackBar::Look PlaybackBar::look() const {
    const PlaybackBarLayout::Input input = layoutInput();
    // The cache key stands for the preview, so comparing two looks never compares pixels; 0 means
    // no preview. Anything newly shown by the bar must be added here, or refresh() will not notice
    // its changes.
    return Look{width(),
                input.progress,
                m_hoverX,
                m_dragging,
                m_active,
                m_preview ? m_preview->cacheKey() : 0,
                m_hoverX ? formatTime(timeAt(*m_hoverX)) : QString()};
}

// Touches the bar and its bubble only when what they show has changed.
void PlaybackBar::refresh() {
    const Look now = look();
    if (m_shown == now)
        return;
    // Stored before the bubble is placed, because placeBubble() takes the time text from it.
    m_shown = now;
    animateActive();
    update();
    PlaybackBarLayout::Input input = layoutInput();
    // The label is measured in the bubble's own font, since its size decides where the layout puts
    // it.
    input.labelText = QFontMetricsF(m_bubble->timeFont()).size(Qt::TextSingleLine, now.time);
    placeBubble(PlaybackBarLayout::of(input));
}

void PlaybackBar::animateActive() {
    const double target = m_hoverX || m_dragging ? 1 : 0;
    // Each animation step leads back here through refresh(). Without this check a running
    // animation would be started over at every step and a finished one started again.
    if (m_activeAnimation->endValue() == target &&
        (m_activeAnimation->state() == QAbstractAnimation::Running || m_active == target))
        return;
    const Animation snappy = Motion::resolved(Motion::snappy());
    m_activeAnimation->stop();
    // Starts from the present value, so a pointer that leaves half way makes the knob shrink from
    // there without a jump.
    m_activeAnimation->setStartValue(m_active);
    m_activeAnimation->setEndValue(target);
    m_activeAnimation->setDuration(int(snappy.duration.count()));
    m_activeAnimation->setEasingCurve(snappy.easing);
    m_activeAnimation->start();
}

void PlaybackBar::placeBubble(const PlaybackBarLayout& layout) {
    if (!m_bubble || !m_stage)
        return;
    if (!layout.bubble) {
        m_bubble->setShown(false);
        return;
    }
    const PlaybackBarLayout::Bubble& bubble = *layout.bubble;
    // mapTo() works only towards an ancestor, so a stage elsewhere in the widget tree is reached
    // through global coordinates.
    const QPoint origin = m_stage->isAncestorOf(this)
                              ? mapTo(m_stage, QPoint())
                              : m_stage->mapFromGlobal(mapToGlobal(QPoint()));
    const int margin = PlaybackBubble::margin;
    // Rounded outwards to whole pixels, then widened by the margin: a span from 10.4 to 60.6
    // becomes 10 to 61 before the margin is added.
    const QRect bounds = bubble.bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    m_bubble->setGeometry(bounds.translated(origin));
    // The layout's rectangles are in the bar's coordinates; this shift turns them into the
    // bubble's own, whose origin is the corner of the widened bounds.
    const QPointF inside = -QPointF(bounds.topLeft());
    m_bubble->setContent(m_preview, bubble.frame.value_or(QRectF()).translated(inside),
                         m_shown ? m_shown->time : QString(), bubble.label.translated(inside));
    m_bubble->setShown(true);
}

void PlaybackBar::paintEvent(QPaintEvent*) {
    // Computed without the label's size, which only the bubble's placement in refresh() supplies.
    const PlaybackBarLayout layout = PlaybackBarLayout::of(layoutInput());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    fillCapsule(painter, layout.track, ink, trackOpacity);
    if (layout.hoverFill)
        fillCapsule(painter, *layout.hoverFill, ink, hoverOpacity);
    // Drawn after the hover fill, so the played part stays on top where the two overlap.
    fillCapsule(painter, layout.progress, ink, progressOpacity);
    if (!layout.knob)
        return;
    // The knob grows from half its size as it fades in.
    const double scale = 0.5 + 0.5 * m_active;
    QRectF knob(QPointF(), layout.knob->size() * scale);
    knob.moveCenter(layout.knob->center());
    painter.setOpacity(m_active);
    painter.setPen(Qt::NoPen);
    // A dark disc, half a pixel larger on each side and one pixel lower, serves as the knob's
    // shadow and must be drawn before the white one.
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawEllipse(knob.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

// --- The pointer.

void PlaybackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    scrub(event->position());
}

void PlaybackBar::mouseMoveEvent(QMouseEvent* event) {
    // The release went elsewhere (an alert took the pointer): the scrub is over.
    if (m_dragging && !(event->buttons() & Qt::LeftButton))
        cancelScrub();
    // Tested again because the lost release above may just have ended the drag; the same event
    // then counts as a hover.
    if (m_dragging)
        scrub(event->position());
    else
        hover(event->position());
}

void PlaybackBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging)
        return QWidget::mouseReleaseEvent(event);
    endScrub(event->position());
}

void PlaybackBar::leaveEvent(QEvent* event) {
    // A drag goes on outside the bar, so the bubble stays; endScrub() decides about it at the
    // release.
    if (!m_dragging)
        leave();
    QWidget::leaveEvent(event);
}

void PlaybackBar::hideEvent(QHideEvent* event) {
    if (m_dragging)
        cancelScrub();
    QWidget::hideEvent(event);
}

void PlaybackBar::resizeEvent(QResizeEvent* event) {
    m_refresh.trigger();
    QWidget::resizeEvent(event);
}

void PlaybackBar::moveEvent(QMoveEvent* event) {
    // A look holds no position, so a mere move would compare as equal and leave the bubble at the
    // old place. Forgetting the last look forces a full refresh.
    m_shown.reset();
    m_refresh.trigger();
    QWidget::moveEvent(event);
}

void PlaybackBar::hover(QPointF at) {
    m_frames.loadStoryboardIfNeeded();
    m_hoverX = clampedX(at.x());
    showPreview(timeAt(*m_hoverX));
    m_refresh.trigger();
}

// A press is the first step of a drag, so a click without movement scrubs to its place too.
void PlaybackBar::scrub(QPointF at) {
    // Entered once per drag, so the many moves that follow do not begin the scrub again.
    if (!m_dragging) {
        m_dragging = true;
        m_video.beginScrub();
    }
    const double x = clampedX(at.x());
    const double seconds = timeAt(x);
    m_video.scrub(seconds);
    m_hoverX = x;
    showPreview(seconds);
    m_refresh.trigger();
}

// A scrub whose release will never come (the bar hid, or the release went elsewhere) ends where
// it is.
void PlaybackBar::cancelScrub() {
    m_dragging = false;
    m_video.endScrub();
    m_refresh.trigger();
}

void PlaybackBar::endScrub(QPointF at) {
    m_dragging = false;
    m_video.endScrub();
    // Widens the bar upwards and downwards but not sideways. A release inside this area keeps the
    // bubble as for a hover; one outside clears it.
    const QRectF keep(0, -keepBubbleMargin, width(), height() + 2 * keepBubbleMargin);
    if (!keep.contains(at))
        leave();
    m_refresh.trigger();
}

void PlaybackBar::leave() {
    m_hoverX.reset();
    // Cancelled first, so that a sharp frame still on its way cannot bring the preview back after
    // the pointer has left.
    cancelPreview();
    m_preview.reset();
    m_refresh.trigger();
}

// --- The frame in the bubble.

// A cached frame ends the search; a rough one shows at once while the sharp one waits for the
// pointer to rest. A time without any frame leaves the last one shown.
void PlaybackBar::showPreview(double seconds) {
    // Drops the wait or job for the earlier position, whose frame could otherwise arrive late and
    // replace the one for this time.
    cancelPreview();
    if (std::optional<QImage> cached = m_frames.cachedPreview(seconds)) {
        setPreview(std::move(cached));
        return;
    }
    if (std::optional<QImage> rough = m_frames.roughPreview(seconds))
        setPreview(std::move(rough));
    // This object is the context of the delayed call: replacing or resetting it cancels the wait,
    // so while the pointer keeps moving no sharp frame is requested.
    m_rest = std::make_unique<QObject>();
    Clock::current().callAfter(restBeforeSharp, m_rest.get(), [this, seconds] {
        m_previewJob = m_frames.preview(seconds, this, [this](std::optional<QImage> sharp) {
            // The job has answered, so it is forgotten and a later cancelPreview() does not cancel
            // it.
            m_previewJob.reset();
            if (sharp)
                setPreview(std::move(sharp));
        });
    });
}

void PlaybackBar::cancelPreview() {
    m_rest.reset();
    if (m_previewJob)
        m_previewJob->cancel();
    m_previewJob.reset();
}

void PlaybackBar::setPreview(std::optional<QImage> image) {
    m_preview = std::move(image);
    // The new image has another cache key, which makes the next refresh see a changed look and
    // update the bubble.
    m_refresh.trigger();
}
