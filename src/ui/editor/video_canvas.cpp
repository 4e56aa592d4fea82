/*
 * Stacks the picture, the placeholder and the mouse overlay, and keeps what they show in step with
 * the video and the pointer. The overlay reports clicks and movements through callbacks; these
 * change the pointer state and trigger m_refresh, as do the video's change signal and the
 * double-click seek setting. refresh() then derives everything shown from the current state, so
 * handlers never set the overlay's look themselves. An idle timer, kept alive by m_hideTimer,
 * hides the circles and the pointer.
 */
#include "ui/editor/video_canvas.h"

#include "core/preference.h"
#include "core/time_text.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/settings.h"
#include "ui/common/empty_state.h"
#include "ui/common/pointer_hider.h"
#include "video/video_controller.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

// The canvas as one element: the file's name, the playhead against the length as its value,
// and one action that plays or pauses.
class VideoCanvasAccessible final : public QAccessibleWidget {
public:
    explicit VideoCanvasAccessible(VideoCanvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::Animation) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return canvas()->fileName();
        case QAccessible::Value:
            return canvas()->timeText();
        case QAccessible::Description:
            // The placeholder is drawn on the canvas, which stays the one element.
            return canvas()->placeholder().isVisibleTo(canvas()) ? canvas()->placeholder().title()
                                                                 : QString();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    // Reporting no children keeps the overlay, picture and placeholder widgets out of the
    // accessibility tree.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QStringList actionNames() const override { return {actionName()}; }
    QString localizedActionName(const QString& name) const override { return name; }
    void doAction(const QString& name) override {
        // The name follows the playing state, so a request for "Pause" that arrives when the video
        // is already paused does nothing instead of starting it.
        if (name == actionName())
            canvas()->togglePlay();
    }

private:
    VideoCanvas* canvas() const { return static_cast<VideoCanvas*>(widget()); }
    QString actionName() const {
        const VideoController* video = canvas()->video();
        return video && video->isPlaying() ? VideoCanvas::tr("Pause") : VideoCanvas::tr("Play");
    }
};

// Qt asks an installed factory about other classes too; null leaves those to the other factories.
// The cast relies on the class name having matched.
QAccessibleInterface* accessibleCanvas(const QString& className, QObject* object) {
    if (className == QLatin1String("VideoCanvas") && object && object->isWidgetType())
        return new VideoCanvasAccessible(static_cast<VideoCanvas*>(object));
    return nullptr;
}

} // namespace

VideoCanvas::VideoCanvas(GalleryModel& model, QWidget* picture, QWidget* parent)
    : QWidget(parent), m_model(model), m_picture(picture),
      m_placeholder(new EmptyState(QStringLiteral("exclamationmark.triangle"),
                                   tr("Can’t Play This Video"), this)),
      m_overlay(new VideoCanvasOverlay(this)) {
    // The static local installs the factory once per process, with the first canvas; the comma
    // expression only gives it a value to hold.
    static const bool accessible = (QAccessible::installFactory(accessibleCanvas), true);
    Q_UNUSED(accessible);
    // Promises Qt that painting covers the whole widget, which paintEvent() keeps by filling the
    // full rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_picture->setParent(this);
    // The picture goes to the bottom and the overlay to the top, so the overlay gets the mouse
    // wherever the picture or placeholder lies under it.
    m_picture->lower();
    m_placeholder->setDescription(
        tr("The file may be damaged or in a format that isn’t supported."));
    m_placeholder->hide();
    m_overlay->raise();
    m_overlay->onClick = [this](QPointF at) { clicked(at); };
    m_overlay->onMove = [this](std::optional<QPointF> at) {
        if (at)
            pointerMoved(*at);
        else
            pointerLeft();
    };
    connect(&Settings::current(), &Settings::changed, this, [this](const QString& key) {
        // The skip symbols carry this setting's seconds, so they must be worked out again when it
        // changes.
        if (key == Preference::doubleClickSeek)
            m_refresh.trigger();
    });
    refresh();
}

VideoCanvas::~VideoCanvas() = default;

void VideoCanvas::setVideo(VideoController* video) {
    // The old video is cut off first so that its changes no longer refresh the canvas. Pointer
    // state is cleared as well, which also ends a running hide timer.
    disconnect(m_videoChanged);
    pointerLeft();
    m_video = video;
    if (video)
        m_videoChanged = connect(video, &OpenVideo::willChange, &m_refresh, &Coalescer::trigger);
    refresh();
}

void VideoCanvas::setBackground(QColor background) {
    m_background = background;
    update();
}

bool VideoCanvas::circlesShown() const {
    // m_hover is tested for having a value, not for which region it holds: the plain video region
    // counts as well.
    return m_hover && m_showSkipButtons && m_video && !m_video->failed();
}

QString VideoCanvas::fileName() const {
    return m_video ? QFileInfo(m_video->url()).fileName() : QString();
}

QString VideoCanvas::timeText() const {
    if (!m_video)
        return {};
    return tr("%1 / %2").arg(formatTime(m_video->playhead()), formatTime(m_video->duration()));
}

void VideoCanvas::togglePlay() {
    if (m_video)
        m_video->togglePlay(false);
}

// --- The pointer.

// Moving over the canvas shows the circles; the first movement of a burst starts the timer that
// hides them. A window in the background shows none.
void VideoCanvas::pointerMoved(QPointF at) {
    if (!isActiveWindow())
        return;
    // The region is judged with the circles as they were before this movement. While they are
    // hidden it can only be play or video, so a skip circle lights up from the next movement on.
    const Hover region = VideoCanvasLayout::of(size()).hoverAt(at, circlesShown());
    // A refresh is asked for only when the region changes or the circles were hidden. The second
    // test matters after the idle timer, which leaves m_hover set.
    if (m_hover != region || !m_showSkipButtons) {
        m_hover = region;
        m_showSkipButtons = true;
        m_refresh.trigger();
    }
    // Every movement renews the time, but only the first starts a timer; hideTimerFired() makes up
    // the difference.
    m_lastMove = Clock::current().now();
    if (!m_hideTimer)
        startHideTimer();
}

void VideoCanvas::pointerLeft() {
    // The timer goes before the early return, so no path through here leaves one running.
    m_hideTimer.reset();
    if (!m_hover && !m_showSkipButtons)
        return;
    m_hover.reset();
    m_showSkipButtons = false;
    m_refresh.trigger();
}

void VideoCanvas::clicked(QPointF at) {
    if (!m_video)
        return;
    // Read once, because it decides two things: whether skip circles can be hit at all, and
    // whether play or pause flashes. With hidden circles, a click where a skip circle would be
    // plays or pauses.
    const bool shown = circlesShown();
    const std::optional<bool> skip =
        shown ? VideoCanvasLayout::of(size()).skipButtonAt(at) : std::nullopt;
    if (skip)
        m_model.editing().skipVideo(*skip, true);
    else
        m_video->togglePlay(!shown);
}

void VideoCanvas::startHideTimer() {
    // The object serves as the context of the delayed call, and its presence marks a burst as
    // running.
    m_hideTimer = std::make_unique<QObject>();
    Clock::current().callAfter(idleTime, m_hideTimer.get(), [this] { hideTimerFired(); });
}

// Movements during the wait only move the last-move time; the timer waits on for what is left.
void VideoCanvas::hideTimerFired() {
    // If the last movement came 2 s into the 3 s wait, 1 s has passed since when the timer fires,
    // so it waits 2 s more.
    const auto remaining = idleTime - (Clock::current().now() - m_lastMove);
    if (remaining > Clock::TimePoint::duration::zero()) {
        // Rounding up keeps the next call from coming before the idle time is over; rounding down
        // could turn a last fraction of a millisecond into no wait.
        Clock::current().callAfter(std::chrono::ceil<std::chrono::milliseconds>(remaining),
                                   m_hideTimer.get(), [this] { hideTimerFired(); });
        return;
    }
    // Clearing it lets the next movement start a new timer.
    m_hideTimer.reset();
    m_showSkipButtons = false;
    m_refresh.trigger();
    PointerHider::hideUntilMoved(this);
}

// --- What is shown.

VideoCanvasOverlay::Look VideoCanvas::look() const {
    VideoCanvasOverlay::Look look;
    if (!m_video)
        return look;
    const bool shown = circlesShown();
    look.circles = shown;
    // circlesShown() is true only when m_hover has a value, so reading it here is valid.
    look.lit = shown ? *m_hover : Hover::video;
    // A missing setting becomes 0, which has no numbered symbol, so the plain arrows show.
    const qint64 seconds = Settings::current().integer(Preference::doubleClickSeek).value_or(0);
    look.backSymbol = VideoCanvasLayout::skipSymbol(false, seconds);
    look.forwardSymbol = VideoCanvasLayout::skipSymbol(true, seconds);
    look.playSymbol =
        m_video->isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    look.badge = m_video->seekFeedback();
    // Visible circles already show the play symbol, so the flash is left out then.
    if (m_video->playFlash() && !shown)
        look.flash = look.playSymbol;
    return look;
}

void VideoCanvas::refresh() {
    const bool failed = m_video && m_video->failed();
    // isVisibleTo() ignores whether the canvas itself is on screen, so the comparison also holds
    // while it is hidden. The accessibility event goes out only on a real change, as the
    // description is the placeholder's title.
    if (failed != m_placeholder->isVisibleTo(this)) {
        m_placeholder->setVisible(failed);
        QAccessibleEvent told(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&told);
    }
    // With neither a video nor a failure, the picture and the placeholder are both hidden and only
    // the background is left.
    m_picture->setVisible(m_video && !failed);
    m_overlay->setLook(look());
}

void VideoCanvas::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_background);
}

void VideoCanvas::resizeEvent(QResizeEvent* event) {
    // Only the picture is inset; the other two cover the whole canvas, so the mouse is also taken
    // along its edges.
    m_picture->setGeometry(VideoCanvasLayout::of(size()).picture.toRect());
    m_placeholder->setGeometry(rect());
    m_overlay->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// A canvas off screen keeps no timer, and shows its circles again only on a new movement.
void VideoCanvas::hideEvent(QHideEvent* event) {
    pointerLeft();
    QWidget::hideEvent(event);
}
