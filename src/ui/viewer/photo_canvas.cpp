/*
 * Draws the current photo, or a video's thumbnail, and turns pinch, wheel and drag into zoom and
 * pan. Gestures write to the model's view state; its signals come back through followTransform,
 * which moves the shown zoom and pan, at once or animated, and painting uses only those. Model
 * changes run refresh, which picks the image to draw, starts the cross-fade and asks for two
 * better sources: a copy at exactly the size of the screen, and a larger decode for zooming in.
 * Until these arrive, the display image is drawn scaled.
 */
#include "ui/viewer/photo_canvas.h"

#include "core/decoded_photo.h"
#include "core/image_pipeline.h"
#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "platform/clock.h"
#include "platform/coalescer.h"
#include "platform/error.h"
#include "platform/start_trace.h"
#include "ui/common/empty_state.h"
#include "ui/common/hud_background.h"
#include "ui/common/materialize_effect.h"
#include "ui/common/presence.h"
#include "ui/viewer/fade_cover.h"
#include "ui/viewer/sharper_decode.h"
#include "ui/viewer/viewer_accessible.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>

#include <QLocale>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// An image that arrives sooner than this never brings up the spinner.
constexpr auto spinnerDelay = 400ms;
// A copy for the screen is asked for once the canvas has kept its size this long, so that a
// resize by drag does not scale the photo for every size it passes.
constexpr auto screenCopyDelay = 100ms;
// A wheel pinch is over once the wheel has rested this long.
constexpr auto wheelPinchRest = 250ms;
// One wheel notch (120 angle units) zooms by this factor.
constexpr double wheelZoomPerNotch = 1.1;
constexpr double flingDecelerationRate = 0.995;
// How far ahead of the pointer a drag's predicted end lies, at its current speed.
constexpr double predictionSeconds = 0.25;
constexpr int badgePaddingX = 10;
constexpr int badgePaddingY = 5;

double lerp(double from, double to, double t) {
    return from + (to - from) * t;
}

// An image's size in points.
QSizeF pointSize(const QImage& image) {
    // An image of 4000 by 3000 pixels with a ratio of 2 measures 2000 by 1500 points.
    return QSizeF(image.size()) / image.devicePixelRatio();
}

// Runs from 0 to 1, so that its value serves directly as the share of the way covered. The
// duration and easing given here are only a start: the fade sets its duration anew for each run,
// and the zoom and pan motion sets both.
QVariantAnimation* animationOf(const Animation& motion, QObject* parent) {
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(motion.easing);
    animation->setDuration(static_cast<int>(motion.duration.count()));
    return animation;
}

} // namespace

PhotoCanvas::PhotoCanvas(GalleryModel& model, ImagePipeline& pipeline, QColor background,
                         QWidget* parent)
    : QWidget(parent), m_model(model), m_pipeline(pipeline), m_background(background),
      m_refresh(new Coalescer([this] { refresh(); }, this)),
      m_error(new EmptyState(QStringLiteral("exclamationmark.triangle"),
                             tr("Can’t Show This Photo"), this)),
      m_spinner(new QProgressBar(this)), m_spinnerPresence(new Presence(this)),
      m_badge(new Presence(this)), m_sharper(new SharperDecode(pipeline, this)),
      m_fade(animationOf(Motion::fade(), this)),
      m_transformMotion(animationOf(Motion::smooth(), this)) {
    ViewerAccessibility::install();
    setObjectName(QStringLiteral("photoCanvas"));
    // Qt does not clear the widget before painting, so paintEvent has to fill the whole rectangle
    // itself, as it does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(false);
    setAccessibleName(tr("Photo"));
    m_error->hide();
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 6);
    m_spinner->hide();
    auto* spinnerOpacity = new QGraphicsOpacityEffect(m_spinner);
    spinnerOpacity->setOpacity(0);
    m_spinner->setGraphicsEffect(spinnerOpacity);
    connect(m_spinnerPresence, &Presence::progressChanged, this, [this, spinnerOpacity](double p) {
        spinnerOpacity->setOpacity(p);
        // Hidden only once it has faded out and is no longer wanted. While it is coming in, its
        // progress may still be zero.
        m_spinner->setVisible(p > 0 || m_spinnerPresence->isShown());
    });
    connect(m_badge, &Presence::progressChanged, this, [this] { update(); });
    m_wheelPinchEnd.setSingleShot(true);
    m_wheelPinchEnd.setInterval(wheelPinchRest);
    connect(&m_wheelPinchEnd, &QTimer::timeout, this, &PhotoCanvas::endPinch);
    m_screenCopyDelay.setSingleShot(true);
    m_screenCopyDelay.setInterval(screenCopyDelay);
    connect(&m_screenCopyDelay, &QTimer::timeout, this, &PhotoCanvas::askForScreenCopy);
    connect(m_sharper, &SharperDecode::arrived, this, [this] { update(); });
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The old image and its copy are needed only for the cross-fade, so their memory is let go as
    // it ends.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_previousImage = QImage();
        m_previousScreen = QImage();
    });
    // The start is fixed but the end is read from the model at each step. From zoom 1 to 3,
    // halfway along the curve, 2 is shown.
    connect(m_transformMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        m_shownZoom = lerp(m_motionFromZoom, m_model.view().zoom(), t);
        m_shownPan = QSizeF(lerp(m_motionFromPan.width(), m_model.view().pan().width(), t),
                            lerp(m_motionFromPan.height(), m_model.view().pan().height(), t));
        update();
    });
    connect(&m_model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
    connect(&m_model.view().canvas(), &CanvasTransform::zoomChanged, this,
            &PhotoCanvas::followTransform);
    connect(&m_model.view().canvas(), &CanvasTransform::panChanged, this,
            &PhotoCanvas::followTransform);
    m_shownZoom = m_model.view().zoom();
    m_shownPan = m_model.view().pan();
    const QImage offered = m_model.browsing().photo() ? m_model.browsing().photo()->image
                                                      : m_model.browsing().placeholder();
    m_offeredKey = offered.cacheKey();
    // From here on, the image kept for the time when the next item has none of its own yet.
    m_lastShown = offered;
    // An image there when the canvas is made is its first, not a change: the page that brings
    // the canvas in fades it in, and the canvas does not fade it once more under that.
    m_drawn = drawnImage();
    m_drawnScreen = screenCopyOf(m_drawn);
    followBadge();
    refresh();
}

PhotoCanvas::~PhotoCanvas() {
    // The copy may still be loading. Its coroutine checks the cancelled handle when it resumes,
    // and so does not reach into the deleted canvas.
    m_screenCopyTask.cancel();
}

void PhotoCanvas::setBackground(QColor background) {
    m_background = background;
    update();
}

// The best image at hand, in order: the decoded photo, the placeholder, then the last image shown,
// which bridges the gap until the next photo has something of its own. A failed item gives a null
// image, so the error is not laid over an older photo.
QImage PhotoCanvas::drawnImage() const {
    if (m_model.browsing().imageFailed())
        return {};
    if (m_model.browsing().photo() && !m_model.browsing().photo()->image.isNull())
        return m_model.browsing().photo()->image;
    if (!m_model.browsing().placeholder().isNull())
        return m_model.browsing().placeholder();
    // A video is never drawn as the photo before it: its own thumbnail is on its way.
    return m_model.browsing().isVideo() ? QImage() : m_lastShown;
}

QImage PhotoCanvas::sharperImage() const {
    return m_model.browsing().photo() ? m_sharper->imageFor(*m_model.browsing().photo()) : QImage();
}

bool PhotoCanvas::showsError() const {
    return !m_error->isHidden();
}

bool PhotoCanvas::showsSpinner() const {
    return m_spinnerPresence->isShown();
}

QString PhotoCanvas::zoomBadgeText() const {
    if (!(m_model.view().zoom() > 1))
        return {};
    const QLocale locale;
    // A zoom of 1.5 reads as 150 with the locale's own percent sign.
    return locale.toString(m_model.view().zoom() * 100, 'f', 0) + locale.percent();
}

double PhotoCanvas::zoomBadgeProgress() const {
    return m_badge->progress();
}

double PhotoCanvas::spinnerOpacity() const {
    return m_spinnerPresence->progress();
}

void PhotoCanvas::refresh() {
    const QImage offered = m_model.browsing().photo() ? m_model.browsing().photo()->image
                                                      : m_model.browsing().placeholder();
    // The cache key tells whether the model offers another image without comparing pixels. A null
    // image changes the key but not m_lastShown, so the photo before stays available to drawnImage
    // while the next one loads.
    if (offered.cacheKey() != m_offeredKey) {
        m_offeredKey = offered.cacheKey();
        if (!offered.isNull())
            m_lastShown = offered;
    }
    // The wait counts from the change of item, not from each refresh, so repeated refreshes during
    // one load do not put the spinner off.
    if (m_spinnerURL != m_model.browsing().currentURL()) {
        m_spinnerURL = m_model.browsing().currentURL();
        restartSpinnerDelay();
    }
    const QImage drawn = drawnImage();
    // What was drawn until now becomes the image that fades out, so it has to be saved, with its
    // copy, before m_drawn is replaced. A placeholder giving way to its own photo takes this path
    // as well.
    if (drawn.cacheKey() != m_drawn.cacheKey()) {
        // A failed photo shows nothing of the one before, not even while fading.
        m_previousImage = m_model.browsing().imageFailed() ? QImage() : m_drawn;
        m_previousScreen = m_model.browsing().imageFailed() ? QImage() : m_drawnScreen;
        m_drawn = drawn;
        m_drawnScreen = screenCopyOf(drawn);
        // A copy still on its way belongs to the old image. The new one may have come with a copy
        // that fits, in which case the next call asks for nothing.
        m_screenCopyTask.cancel();
        askForScreenCopy();
        m_fade->setDuration(fadeMs());
        m_fade->start();
    }
    followError();
    // The spinner needs an empty canvas, a load under way and the delay passed. While the last
    // photo still stands in for the next, drawn is not null and no spinner appears.
    followSpinner(drawn.isNull() && !m_model.browsing().imageFailed() &&
                  m_model.browsing().isLoadingImage() && m_showSpinner);
    // The part after the last slash, so that a screen reader says b.jpg for /a/b.jpg.
    const QString name = m_model.browsing().currentURL()
                             ? m_model.browsing().currentURL()->section('/', -1)
                             : QString();
    setAccessibleName(name.isEmpty() ? tr("Photo") : name);
    followLike();
    // The sharper decode is told of the current photo, or of none, before a size is asked for.
    m_sharper->follow(m_model.browsing().photo().get());
    askForSharper();
    update();
}

// A change while the page that brought the canvas in still fades in ends with the page's fade,
// which brings the new image in along with it: a fade of its own would keep the photo, the
// display image above all, from being whole for a while after the page is there.
int PhotoCanvas::fadeMs() const {
    const int own = static_cast<int>(Motion::resolved(Motion::fade()).duration.count());
    if (!parentWidget())
        return own;
    const auto page = static_cast<int>(FadeCover::remainingOn(*parentWidget()).count());
    // With 80 ms left of the page's fade and 200 ms of its own, the change takes 80 ms; with no
    // cover on the page it takes the full 200.
    return page > 0 ? std::min(page, own) : own;
}

bool PhotoCanvas::isLiked() const {
    return m_model.browsing().isCurrentSelected();
}

void PhotoCanvas::zoomIn() {
    m_model.view().zoomIn();
}

void PhotoCanvas::zoomToFit() {
    m_model.view().resetZoom();
}

void PhotoCanvas::followLike() {
    const bool liked = isLiked();
    if (liked == m_liked)
        return;
    // Recorded even when no assistive technology is active, so that one started later is not told
    // of an old change. The value is the word for liked, or empty when the like is taken back.
    m_liked = liked;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, liked ? tr("Liked") : QString());
        QAccessible::updateAccessibility(&changed);
    }
}

void PhotoCanvas::followError() {
    const Browsing& browsing = m_model.browsing();
    m_error->setVisible(browsing.imageFailed());
    if (!browsing.imageFailed())
        return;
    // A file that is gone gets its own reason; other failures share the general one.
    const QString reason = browsing.imageMissing() && browsing.currentURL()
                               ? Error::missingToOpen(*browsing.currentURL()).message()
                               : tr("The file may be damaged or in a format that isn’t supported.");
    const QString description = reason + QLatin1Char(' ') + tr("Press → for the next photo.");
    if (m_error->description() != description)
        m_error->setDescription(description);
}

// The calls already waiting are not cancelled. Each remembers its run number instead: if the item
// changes 200 ms into run 1, run 2 begins, the first call finds another number and does nothing,
// and the second fires 400 ms after the change.
void PhotoCanvas::restartSpinnerDelay() {
    m_showSpinner = false;
    const quint64 run = ++m_spinnerRun;
    Clock::current().callAfter(spinnerDelay, this, [this, run] {
        if (run != m_spinnerRun)
            return;
        m_showSpinner = true;
        refresh();
    });
}

// Shown before the presence starts, so there is a widget to fade in. Hiding it is left to the
// progress handler, which waits for the fade out to end.
void PhotoCanvas::followSpinner(bool shown) {
    if (shown)
        m_spinner->show();
    m_spinnerPresence->follow(shown);
}

// The badge keeps its last text while it goes.
void PhotoCanvas::followBadge() {
    if (const QString text = zoomBadgeText(); !text.isEmpty())
        m_badgeText = text;
    m_badge->follow(m_model.view().zoom() > 1);
}

// Runs for each change of zoom or pan in the model. The sharper decode and the badge go by the
// model's new zoom at once, and only the picture takes its time.
void PhotoCanvas::followTransform() {
    askForSharper();
    followBadge();
    if (const std::optional<Animation> motion = Motion::current()) {
        // The motion starts from what is on screen, not from the model's old value, so a change in
        // the middle of an earlier motion carries on without a jump.
        m_motionFromZoom = m_shownZoom;
        m_motionFromPan = m_shownPan;
        m_transformMotion->stop();
        m_transformMotion->setEasingCurve(motion->easing);
        m_transformMotion->setDuration(static_cast<int>(motion->duration.count()));
        m_transformMotion->start();
        return;
    }
    // A motion still running would write over the values set next, so it is stopped first. Direct
    // changes, such as a drag, take this path.
    m_transformMotion->stop();
    m_shownZoom = m_model.view().zoom();
    m_shownPan = m_model.view().pan();
    update();
}

void PhotoCanvas::askForSharper() {
    const std::shared_ptr<const DecodedPhoto> photo = m_model.browsing().photo();
    if (!photo || photo->image.isNull() || !m_model.browsing().currentURL())
        return;
    // Passes the size needed at the model's zoom, where an animation will end, and the size at the
    // largest zoom there is.
    m_sharper->want(*m_model.browsing().currentURL(), *photo,
                    shownPixels(photo->image, m_model.view().zoom()),
                    shownPixels(photo->image, ViewState::maxZoom));
}

// The device pixels along the longer side of the image drawn at zoom.
int PhotoCanvas::shownPixels(const QImage& image, double zoom) const {
    const QSizeF shown =
        CanvasGeometry::photoRect(pointSize(image), QSizeF(size()), zoom, {}).size() *
        devicePixelRatioF();
    // Rounded up, so a part of a pixel counts as one: 600.2 points at a ratio of 2 are 1200.4
    // pixels, and 1201 are asked for.
    return static_cast<int>(std::ceil(std::max(shown.width(), shown.height())));
}

// Tells the view state how large the canvas is and where it lies within its window.
void PhotoCanvas::writeGeometry() {
    m_model.view().setCanvasSize(QSizeF(size()));
    m_model.view().setCanvasFrame(QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size())));
}

void PhotoCanvas::writeScreenBox() {
    const QSize box = CanvasGeometry::screenBox(QSizeF(size()), devicePixelRatioF());
    if (box == m_screenBox)
        return;
    // Read before the box is replaced, since an empty one is the only sign that none was set yet.
    const bool first = m_screenBox.isEmpty();
    m_screenBox = box;
    // The pipeline has to know the new box before a copy is asked for, as the copy is made for the
    // box it holds.
    m_pipeline.setScreenBox(box);
    // The first box is no step of a resize by drag: the photo there is fitted to it at once.
    if (first)
        askForScreenCopy();
    else
        m_screenCopyDelay.start();
}

QRect PhotoCanvas::screenFrame(const QImage& image) const {
    return CanvasGeometry::screenFrame(image.size(), QSizeF(size()), devicePixelRatioF());
}

// The photo came with a copy for another box, or none: the pipeline makes one from its cached
// image, and the photo is drawn scaled until it arrives.
void PhotoCanvas::askForScreenCopy() {
    // Nothing is asked for when the drawn image is not the decoded photo, as with a placeholder,
    // or when the copy at hand already has the exact size of the frame.
    const std::shared_ptr<const DecodedPhoto> photo = m_model.browsing().photo();
    // Not shown yet: no box was told to the pipeline.
    if (m_screenBox.isEmpty() || !photo || !m_model.browsing().currentURL() ||
        photo->image.cacheKey() != m_drawn.cacheKey() ||
        m_drawnScreen.size() == screenFrame(m_drawn).size())
        return;
    // A fresh handle is needed because a cancelled one stays with the earlier coroutine, which
    // must go on seeing it as cancelled when it resumes.
    m_screenCopyTask.cancel();
    m_screenCopyTask = TaskHandle();
    fetchScreenCopy(this, m_pipeline, *m_model.browsing().currentURL(), m_drawn.cacheKey(),
                    m_screenCopyTask);
}

// The canvas may be gone by the time the load is done, so it is reached only through self, and
// only after the checks. The path and handle are taken by value to live as long as the coroutine;
// the pipeline is a reference and has to outlive it.
QCoro::Task<> PhotoCanvas::fetchScreenCopy(QPointer<PhotoCanvas> self, ImagePipeline& pipeline,
                                           QString path, qint64 imageKey, TaskHandle handle) {
    auto loading = pipeline.load(std::move(path), false, handle);
    const std::optional<DecodedPhoto> photo = co_await loading;
    // A decode made anew is another image than the one drawn, even of the same file.
    if (handle.isCancelled() || !self || !photo || photo->image.cacheKey() != imageKey ||
        self->m_drawn.cacheKey() != imageKey)
        co_return;
    // The fade is not started again: the copy shows the same picture at the same place, only
    // sharper and quicker to draw.
    self->m_drawnScreen = photo->screen;
    self->update();
}

void PhotoCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_error->setGeometry(rect());
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    writeGeometry();
    writeScreenBox();
    askForSharper();
}

// The canvas may be shown without a change of size, so both are written here too. When the box is
// the same as before, writeScreenBox does nothing.
void PhotoCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    writeGeometry();
    writeScreenBox();
}

bool PhotoCanvas::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    const auto& gesture = static_cast<const QNativeGestureEvent&>(*event);
    switch (gesture.gestureType()) {
    case Qt::BeginNativeGesture:
        beginPinch(gesture.position());
        break;
    case Qt::ZoomNativeGesture:
        // A zoom step may arrive without a begin, and pinchTo needs a starting zoom.
        if (!m_pinchStartZoom)
            beginPinch(gesture.position());
        // Each step carries only its own change, so the steps are multiplied up: two steps of 0.1
        // give a magnification of 1.21.
        pinchTo(m_pinchMagnification * (1 + gesture.value()));
        break;
    case Qt::EndNativeGesture:
        endPinch();
        break;
    default:
        return QWidget::event(event);
    }
    event->accept();
    return true;
}

// The anchor stays where the pinch began, so the picture grows around one point even if the
// fingers or the pointer move on.
void PhotoCanvas::beginPinch(QPointF anchor) {
    m_pinchStartZoom = m_model.view().zoom();
    m_pinchAnchor = anchor;
    m_pinchMagnification = 1;
}

// Goes from the zoom at the start times the whole magnification, not from the model's present
// zoom, so whatever setZoom does to one value is not carried into the next. Needs a pinch begun by
// beginPinch.
void PhotoCanvas::pinchTo(double magnification) {
    m_pinchMagnification = magnification;
    m_model.view().setZoom(*m_pinchStartZoom * magnification, m_pinchAnchor);
}

// May be called without a pinch under way, and then does nothing. A pinch that ends below
// snapBackZoom falls back to fit.
void PhotoCanvas::endPinch() {
    if (!m_pinchStartZoom)
        return;
    m_pinchStartZoom.reset();
    if (m_model.view().zoom() < snapBackZoom)
        m_model.view().resetZoom();
}

void PhotoCanvas::wheelEvent(QWheelEvent* event) {
    // Ctrl+wheel stands in for a pinch where the touchpad's gestures do not arrive.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // A plain wheel turn is left to the parent widget.
        event->ignore();
        return;
    }
    if (!m_pinchStartZoom)
        beginPinch(event->position());
    // Part notches count in proportion. An angle of 120 zooms by 1.1, and one of -240 by 1.1 to
    // the power of -2, about 0.83.
    const double notches = event->angleDelta().y() / 120.0;
    pinchTo(m_pinchMagnification * std::pow(wheelZoomPerNotch, notches));
    // Started again with each turn, so the whole run of turns makes one pinch with one anchor.
    m_wheelPinchEnd.start();
    event->accept();
}

void PhotoCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressAt = event->position();
    // Speeds of an earlier drag must not count towards this one's fling.
    m_velocity.reset();
    m_velocity.add(event->position(), DragVelocity::Clock::now());
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    m_velocity.add(event->position(), DragVelocity::Clock::now());
    const QPointF translation = event->position() - m_pressAt;
    // At fit there is nothing to pan. A press that moves less than a point stays a click, but once
    // the drag has begun, coming back to the start is followed as well.
    if (!(m_model.view().zoom() > 1) || (!m_dragStartPan && translation.manhattanLength() < 1))
        return;
    if (!m_dragStartPan)
        m_dragStartPan = m_model.view().pan();
    const QSizeF limits = m_model.view().panLimits();
    // The pan is worked out from where the drag began, not from the last step, so the resistance
    // past the limits is applied once to the whole distance and does not build up.
    const double x = rubberBand(m_dragStartPan->width() + translation.x(), limits.width(), width());
    const double y =
        rubberBand(m_dragStartPan->height() + translation.y(), limits.height(), height());
    m_model.view().setPan(QSizeF(x, y));
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    // A press that never became a drag leaves the pan alone and starts no fling.
    if (!m_dragStartPan)
        return;
    m_dragStartPan.reset();
    const QPointF predicted = event->position() + m_velocity.velocity() * predictionSeconds;
    // The factor undoes the quarter second of the prediction: at 800 points a second the predicted
    // end lies 200 ahead, and four times that is 800 again. Changing predictionSeconds alone would
    // change how far a fling goes.
    const QPointF velocity = 4 * (predicted - event->position());
    const QSizeF travel(projectedOffset(velocity.x(), flingDecelerationRate),
                        projectedOffset(velocity.y(), flingDecelerationRate));
    // The release also brings back a pan pulled past its limits, since the target is clamped
    // before it is set. The motion in force during the call is what makes followTransform glide
    // there.
    withMotion(Motion::settle(), [&] {
        m_model.view().setPan(m_model.view().clampedPan(m_model.view().pan() + travel));
    });
}

void PhotoCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // A toggle: any zoom above fit goes back to fit, and from fit the picture grows around the
    // point clicked.
    if (m_model.view().zoom() > 1) {
        m_model.view().resetZoom();
        return;
    }
    const QPointF at = event->position();
    withMotion(Motion::smooth(), [&] { m_model.view().setZoom(doubleClickZoom, at); });
}

void PhotoCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // When no fade runs the progress counts as 1, so the image is drawn whole whatever value the
    // animation last had.
    const double progress =
        m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toDouble() : 1.0;
    if (!m_previousImage.isNull() && progress < 1)
        paintImage(painter, m_previousImage, m_previousScreen, 1 - progress);
    // Asked from the model again, because a repaint can come before the refresh that takes up a
    // change. The copy in m_drawnScreen is then of another image, so it is used only if the keys
    // agree.
    const QImage drawn = drawnImage();
    if (!drawn.isNull())
        paintImage(painter, drawn,
                   drawn.cacheKey() == m_drawn.cacheKey() ? m_drawnScreen : QImage(), progress);
    if (!drawn.isNull() && m_model.browsing().isVideo())
        paintPlayBadge(painter);
    paintZoomBadge(painter);
    if (!drawn.isNull())
        StartTrace::mark("painted");
}

// The copy belongs to the decoded photo alone. A placeholder or the last image has another key and
// gets a null copy, which has paintImage scale the image itself.
QImage PhotoCanvas::screenCopyOf(const QImage& image) const {
    const std::shared_ptr<const DecodedPhoto>& photo = m_model.browsing().photo();
    return photo && image.cacheKey() == photo->image.cacheKey() ? photo->screen : QImage();
}

void PhotoCanvas::paintImage(QPainter& painter, const QImage& image, const QImage& screen,
                             double opacity) {
    const bool full = m_model.browsing().photo() &&
                      image.cacheKey() == m_model.browsing().photo()->image.cacheKey();
    // The larger decode is drawn in the display image's frame, so the swap moves nothing.
    const QImage sharper = full ? m_sharper->imageFor(*m_model.browsing().photo()) : QImage();
    // The larger decode is used only once the display image runs out of pixels: with a longest
    // side of 2048, it is used at 3000 device pixels and not at 1500. The shown zoom decides, so
    // an animation changes over on its way.
    const bool sharpen = !sharper.isNull() &&
                         shownPixels(image, m_shownZoom) > ImageGeometry::longestSide(image.size());
    painter.save();
    painter.setOpacity(opacity);
    // At fit, the copy made for this canvas's size is drawn pixel for pixel in device pixels:
    // a copy of its pixels, where scaling the display image would take longer than a frame.
    if (const QRect frame = screenFrame(image); !sharpen && !screen.isNull() && m_shownZoom == 1 &&
                                                m_shownPan.isNull() &&
                                                frame.size() == screen.size()) {
        const double ratio = devicePixelRatioF();
        // At a ratio of 2 the painter is scaled by one half, so one unit is one device pixel and
        // the frame's corner can be given in device pixels.
        painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.drawImage(frame.topLeft(), screen);
    } else {
        // A thumbnail enlarged past its pixels is smoothed too, so it never shows as blocks.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            CanvasGeometry::photoRect(pointSize(image), QSizeF(size()), m_shownZoom, m_shownPan),
            sharpen ? sharper : image);
    }
    painter.restore();
}

void PhotoCanvas::paintZoomBadge(QPainter& painter) {
    if (m_badge->progress() <= 0)
        return;
    QFont font = painter.font();
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    const QSizeF textSize = painter.fontMetrics().size(Qt::TextSingleLine, m_badgeText);
    // The padding goes on both sides: text of 40 by 16 gives a badge of 60 by 26.
    const QRectF badge = CanvasGeometry::badgeRect(
        textSize + QSizeF(2 * badgePaddingX, 2 * badgePaddingY), QSizeF(size()));
    const MaterializeLook look = materialize(m_badge->progress());
    // The default look is the badge fully there, which needs no picture in between and is drawn
    // straight onto the canvas.
    if (look == MaterializeLook{}) {
        drawZoomBadge(painter, badge);
        return;
    }
    // On its way in or out the badge is drawn once, shadow included, and then materialized.
    const double margin = HudBackground::shadowMargin;
    const QRectF area = badge.adjusted(-margin, -margin, margin, margin);
    QPixmap pixmap((area.size() * devicePixelRatioF()).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    QPainter offscreen(&pixmap);
    offscreen.setFont(font);
    // Moves the badge's canvas coordinates into the pixmap, whose corner is that of the area with
    // its shadow. The painter has to end before the pixmap is drawn.
    offscreen.translate(-area.topLeft());
    drawZoomBadge(offscreen, badge);
    offscreen.end();
    drawMaterialized(&painter, pixmap, area, look);
}

void PhotoCanvas::drawZoomBadge(QPainter& painter, const QRectF& badge) const {
    HudBackground::paint(painter, badge, *this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(badge, Qt::AlignCenter, m_badgeText);
}

void PhotoCanvas::paintPlayBadge(QPainter& painter) {
    constexpr double side = 56;
    const QRectF circle(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    HudBackground::paint(painter, circle, *this);
    QPainterPath triangle;
    // The triangle reaches 7 to the left of the centre and 13 to the right. Its centre of mass is
    // then at a third of -7 - 7 + 13, about -0.3, so it looks centred in the circle although its
    // box is not.
    const QPointF c = circle.center();
    triangle.moveTo(c + QPointF(-7, -11));
    triangle.lineTo(c + QPointF(13, 0));
    triangle.lineTo(c + QPointF(-7, 11));
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, palette().color(QPalette::WindowText));
    painter.restore();
}
