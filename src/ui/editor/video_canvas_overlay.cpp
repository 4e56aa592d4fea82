#include "ui/editor/video_canvas_overlay.h"

#include "core/motion.h"
#include "platform/symbols.h"
#include "ui/common/clock_tween.h"
#include "ui/common/hud_background.h"
#include "ui/editor/tabular_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

using Hover = VideoCanvasLayout::Hover;

// The circles are drawn in dark colours on any palette, white on a thin dark material.
const QColor materialFill = QColor::fromRgbF(0.16, 0.16, 0.17, 0.45);
constexpr double litDimming = 0.38;
constexpr double restingDimming = 0.48;
constexpr double borderOpacity = 0.14;
constexpr double borderWidth = 0.5;
constexpr double circleShadowOpacity = 0.25;
constexpr double litScale = 1.07;
constexpr double restingOpacity = 0.85;
// The skip badge: its padding, the gap between symbol and number, its type against the body's.
constexpr double badgePadX = 18;
constexpr double badgePadY = 12;
constexpr double badgeSpacing = 6;
constexpr double badgeFontScale = 1.5;
// At the height of its bounce the badge's symbol is this much larger.
constexpr double bounceGrowth = 0.25;
// The number rolls this share of its height: the former one up and out, the new one up into place.
constexpr double numberRoll = 0.6;
constexpr double flashSymbolSize = VideoCanvasLayout::playSymbolSize;
// The drawings keep a margin inside their square: a symbol of a point size is drawn this much
// larger to fill about that size.
constexpr double symbolFill = 1.25;

double lerp(double from, double to, double t) {
    return from + (to - from) * t;
}

void drawSymbol(QPainter& painter, const QString& symbol, QPointF centre, double side,
                const QColor& colour) {
    const int points = qRound(side);
    const QPixmap image =
        Symbols::tinted(symbol, points, painter.device()->devicePixelRatioF(), colour);
    painter.drawPixmap(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), image,
                       QRectF(image.rect()));
}

// Scales what the painter draws next about a point.
void scaleAbout(QPainter& painter, QPointF centre, double scale) {
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

// A circle's shadow, drawn once for each size: its rings cost more than all the rest of the
// circles, which are drawn anew on every paint of the picture under them while they show (the
// page fading in with the first video, every frame that plays).
QPixmap circleShadow(QSizeF circle, qreal pixelRatio) {
    const QString key = QStringLiteral("video circle shadow %1 %2 %3")
                            .arg(circle.width())
                            .arg(circle.height())
                            .arg(pixelRatio);
    QPixmap shadow;
    if (QPixmapCache::find(key, &shadow))
        return shadow;
    constexpr double margin = HudBackground::shadowMargin;
    shadow = QPixmap(((circle + QSizeF(2 * margin, 2 * margin)) * pixelRatio).toSize());
    shadow.setDevicePixelRatio(pixelRatio);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    HudBackground::paintShadow(painter, QRectF(QPointF(margin, margin), circle),
                               circleShadowOpacity);
    painter.end();
    QPixmapCache::insert(key, shadow);
    return shadow;
}

void paintCircle(QPainter& painter, const QRectF& circle, const QString& symbol, double symbolSize,
                 double lit) {
    painter.save();
    scaleAbout(painter, circle.center(), lerp(1, litScale, lit));
    painter.setOpacity(painter.opacity() * lerp(restingOpacity, 1, lit));
    const QPixmap shadow = circleShadow(circle.size(), painter.device()->devicePixelRatioF());
    const double margin = HudBackground::shadowMargin;
    painter.drawPixmap(
        QRectF(circle.topLeft() - QPointF(margin, margin), shadow.deviceIndependentSize()), shadow,
        QRectF(shadow.rect()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(materialFill);
    painter.drawEllipse(circle);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, lerp(restingDimming, litDimming, lit)));
    painter.drawEllipse(circle);
    const double inset = borderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, borderOpacity), borderWidth));
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    drawSymbol(painter, symbol, circle.center(), symbolSize * symbolFill, Qt::white);
    painter.restore();
}

QFont badgeFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(font.pointSizeF() * badgeFontScale);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

VideoCanvasOverlay::Tween::Tween(QWidget* owner, double value)
    : m_animation(new QVariantAnimation(owner)), m_value(value) {
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, owner,
                     [this, owner](const QVariant& at) {
                         m_value = at.toDouble();
                         owner->update();
                     });
}

void VideoCanvasOverlay::Tween::moveTo(double target, const Animation& motion) {
    if (m_animation->state() == QAbstractAnimation::Running &&
        m_animation->endValue().toDouble() == target)
        return;
    m_animation->stop();
    if (m_value == target)
        return;
    const Animation resolved = Motion::resolved(motion);
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(int(resolved.duration.count()));
    m_animation->setEasingCurve(resolved.easing);
    m_animation->start();
}

void VideoCanvasOverlay::Tween::jumpTo(double target) {
    m_animation->stop();
    m_value = target;
}

VideoCanvasOverlay::VideoCanvasOverlay(QWidget* parent)
    : QWidget(parent), m_bounce(new ClockTween(1, this)), m_numberChange(new ClockTween(1, this)) {
    setMouseTracking(true);
    connect(m_bounce, &ClockTween::moved, this, qOverload<>(&QWidget::update));
    connect(m_numberChange, &ClockTween::moved, this, qOverload<>(&QWidget::update));
}

double VideoCanvasOverlay::badgeSymbolScale() const {
    return 1 + bounceGrowth * std::sin(std::numbers::pi * m_bounce->value());
}

double VideoCanvasOverlay::badgeNumberChange() const {
    return m_numberChange->value();
}

void VideoCanvasOverlay::setLook(const Look& look) {
    if (look == m_look)
        return;
    const bool appearing = look.circles && !m_look.circles;
    if (look.circles != m_look.circles)
        m_circles.moveTo(look.circles ? 1 : 0, Motion::fade());
    if (look.circles)
        followLit(look.lit, !appearing);
    followBadge(look.badge);
    if (look.flash) {
        m_flashSymbol = *look.flash;
        m_flash.jumpTo(1);
    } else {
        m_flash.moveTo(0, Motion::fade());
    }
    m_look = look;
    update();
}

// Circles that appear come with their light already set; later the light moves between them.
void VideoCanvasOverlay::followLit(Hover lit, bool animated) {
    const auto follow = [&](Tween& tween, Hover region) {
        const double target = lit == region ? 1 : 0;
        if (animated)
            tween.moveTo(target, Motion::snappy());
        else
            tween.jumpTo(target);
    };
    follow(m_backLit, Hover::back);
    follow(m_playLit, Hover::play);
    follow(m_forwardLit, Hover::forward);
}

// A badge that grows keeps its place, bounces its symbol and rolls its number; one of a new id
// comes in while the one before goes.
void VideoCanvasOverlay::followBadge(const std::optional<Badge>& badge) {
    if (badge && m_badge && badge->id == m_badge->id) {
        if (badge->seconds != m_badge->seconds) {
            m_formerSeconds = m_badge->seconds;
            m_bounce->run(0, 1, Motion::snappy());
            m_numberChange->run(0, 1, Motion::snappy());
        }
        m_badge = badge;
        return;
    }
    m_bounce->jumpTo(1);
    m_numberChange->jumpTo(1);
    if (m_badge) {
        m_leavingBadge = m_badge;
        m_badgeLeaving.jumpTo(m_badgeShown.value());
        m_badgeLeaving.moveTo(0, Motion::snappy());
    }
    m_badge = badge;
    m_badgeShown.jumpTo(0);
    if (badge)
        m_badgeShown.moveTo(1, Motion::snappy());
}

// --- Drawing.

void VideoCanvasOverlay::paintEvent(QPaintEvent*) {
    const VideoCanvasLayout layout = VideoCanvasLayout::of(size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_leavingBadge && m_badgeLeaving.value() > 0)
        paintBadge(painter, layout, *m_leavingBadge, m_badgeLeaving.value(), false);
    if (m_badge && m_badgeShown.value() > 0)
        paintBadge(painter, layout, *m_badge, m_badgeShown.value(), true);
    if (m_flash.value() > 0)
        paintFlash(painter, layout);
    if (m_circles.value() > 0)
        paintCircles(painter, layout);
}

void VideoCanvasOverlay::paintCircles(QPainter& painter, const VideoCanvasLayout& layout) {
    painter.save();
    painter.setOpacity(m_circles.value());
    paintCircle(painter, layout.back, m_look.backSymbol, VideoCanvasLayout::skipSymbolSize,
                m_backLit.value());
    paintCircle(painter, layout.forward, m_look.forwardSymbol, VideoCanvasLayout::skipSymbolSize,
                m_forwardLit.value());
    paintCircle(painter, layout.play, m_look.playSymbol, VideoCanvasLayout::playSymbolSize,
                m_playLit.value());
    painter.restore();
}

// The seconds, in digits of one width, with the symbol of their direction on a capsule, above
// that direction's circle.
void VideoCanvasOverlay::paintBadge(QPainter& painter, const VideoCanvasLayout& layout,
                                    const Badge& badge, double progress, bool current) {
    const QFont font = badgeFont(this->font());
    const QFontMetricsF metrics(font);
    const QString text = tr("%1 sec").arg(badge.seconds);
    const double symbolSide = metrics.height();
    const double textWidth = TabularText::width(metrics, text);
    const QSizeF content(symbolSide + badgeSpacing + textWidth, metrics.height());
    QRectF shape(QPointF(), content + QSizeF(2 * badgePadX, 2 * badgePadY));
    shape.moveCenter(layout.badgeCentre(badge.forward));
    const MaterializeLook look = materialize(progress);
    painter.save();
    scaleAbout(painter, shape.center(), look.scale);
    painter.setOpacity(look.opacity);
    HudBackground::paint(painter, shape, *this);
    const QColor ink = palette().color(QPalette::WindowText);
    const QPointF start = shape.topLeft() + QPointF(badgePadX, badgePadY);
    drawSymbol(painter, badge.forward ? QStringLiteral("goforward") : QStringLiteral("gobackward"),
               start + QPointF(symbolSide / 2, symbolSide / 2),
               symbolSide * (current ? badgeSymbolScale() : 1), ink);
    painter.setFont(font);
    painter.setPen(ink);
    paintNumber(
        painter,
        QRectF(start + QPointF(symbolSide + badgeSpacing, 0), QSizeF(textWidth, metrics.height())),
        badge.seconds, current);
    painter.restore();
}

// While the seconds change the former number rolls up and fades as the new one rises into place.
void VideoCanvasOverlay::paintNumber(QPainter& painter, const QRectF& place, int seconds,
                                     bool current) const {
    const double change = current ? badgeNumberChange() : 1;
    const double opacity = painter.opacity();
    const double roll = place.height() * numberRoll;
    if (change < 1) {
        painter.setOpacity(opacity * (1 - change));
        TabularText::draw(painter, place.translated(0, -roll * change), Qt::AlignLeft,
                          tr("%1 sec").arg(m_formerSeconds));
    }
    painter.setOpacity(opacity * change);
    TabularText::draw(painter, place.translated(0, roll * (1 - change)), Qt::AlignLeft,
                      tr("%1 sec").arg(seconds));
    painter.setOpacity(opacity);
}

void VideoCanvasOverlay::paintFlash(QPainter& painter, const VideoCanvasLayout& layout) {
    painter.save();
    painter.setOpacity(m_flash.value());
    HudBackground::paint(painter, layout.play, *this);
    drawSymbol(painter, m_flashSymbol, layout.centre, flashSymbolSize * symbolFill,
               palette().color(QPalette::WindowText));
    painter.restore();
}

// --- The mouse.

void VideoCanvasOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (onClick)
        onClick(event->position());
}

// The second press of a double click arrives as this instead of a press.
void VideoCanvasOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void VideoCanvasOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (onMove)
        onMove(event->position());
}

void VideoCanvasOverlay::enterEvent(QEnterEvent* event) {
    if (onMove)
        onMove(event->position());
    QWidget::enterEvent(event);
}

void VideoCanvasOverlay::leaveEvent(QEvent* event) {
    if (onMove)
        onMove(std::nullopt);
    QWidget::leaveEvent(event);
}
