/*
 * Draws a round button from a single Look of three numbers, which an animation moves towards a
 * target. Pointer, press, enabled and active changes all end in animate(), which derives the
 * target afresh from the current flags, so those flags must be set before it is called. Painting
 * reads only the shown look for scale and colours, never the target.
 */
#include "ui/editor/icon_button.h"

#include "core/motion.h"
#include "platform/symbols.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr double hoverFillOpacity = 0.12;

double between(double from, double to, double progress) {
    return from + (to - from) * progress;
}

// Mixed with premultiplied alpha, so that a clear colour fades in as the other, not as grey.
QColor mixed(const QColor& from, const QColor& to, double progress) {
    const double alpha = between(from.alphaF(), to.alphaF(), progress);
    // Leaves before the division by alpha below. Half way from clear to opaque white, alpha is 0.5
    // and each channel is 0.5 / 0.5 = 1, so the result is pure white at half strength.
    if (alpha <= 0)
        return Qt::transparent;
    const auto channel = [&](double a, double b) {
        return float(between(a * from.alphaF(), b * to.alphaF(), progress) / alpha);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), float(alpha));
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

} // namespace

IconButton::IconButton(int side, int symbolSize, QWidget* parent)
    : QAbstractButton(parent), m_side(side), m_symbolSize(symbolSize),
      m_animation(new QVariantAnimation(this)) {
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& at) {
        const double progress = at.toDouble();
        m_shown = {between(m_from.scale, m_to.scale, progress),
                   between(m_from.lit, m_to.lit, progress),
                   between(m_from.active, m_to.active, progress)};
        update();
    });
    // The easing curve need not end at exactly 1, so the look is set to the target itself. stop()
    // does not emit this signal, so an interrupted animation does not jump to its end.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_shown = m_to;
        update();
    });
    connect(this, &QAbstractButton::pressed, this, &IconButton::animate);
    connect(this, &QAbstractButton::released, this, &IconButton::animate);
}

void IconButton::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void IconButton::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    animate();
}

IconButton::Look IconButton::target() const {
    const bool lit = isHoverLit();
    // A press wins over hover, and a disabled button keeps scale 1 even if it was down.
    const double scale = isDown() && isEnabled() ? pressedScale : lit ? hoverScale : 1.0;
    return {scale, lit ? 1.0 : 0.0, m_active ? 1.0 : 0.0};
}

QSize IconButton::sizeHint() const {
    return {m_side, m_side};
}

// Every change of look springs from where the button is now to where it is heading.
void IconButton::animate() {
    const Look to = target();
    // An unchanged target leaves a running animation alone instead of starting it over.
    if (to == m_to)
        return;
    m_from = m_shown;
    m_to = to;
    // start() does nothing on a running animation, so it must be stopped first to begin again from
    // 0.
    m_animation->stop();
    // Nothing to see move on a button that is not on screen.
    if (!isVisible()) {
        m_shown = to;
        update();
        return;
    }
    const Animation snappy = Motion::resolved(Motion::snappy());
    m_animation->setDuration(int(snappy.duration.count()));
    m_animation->setEasingCurve(snappy.easing);
    m_animation->start();
}

QColor IconButton::symbolColour() const {
    const QColor ink = palette().color(QPalette::WindowText);
    // The symbol rests at 55 percent of the text colour, reaches full strength under the pointer
    // and turns white as the button becomes active.
    const QColor resting = mixed(withAlpha(ink, 0.55), ink, m_shown.lit);
    return mixed(resting, Qt::white, m_shown.active);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the scale grow and shrink the button about
    // its middle.
    painter.translate(centre);
    painter.scale(m_shown.scale, m_shown.scale);
    painter.translate(-centre);

    const QColor hoverFill = withAlpha(palette().color(QPalette::WindowText), hoverFillOpacity);
    const QColor fill = mixed(withAlpha(hoverFill, m_shown.lit),
                              palette().color(QPalette::Highlight), m_shown.active);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));

    const QPixmap symbol =
        Symbols::tinted(m_symbol, m_symbolSize, devicePixelRatioF(), symbolColour());
    // Without a symbol the disc alone is drawn.
    if (symbol.isNull())
        return;
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QRectF(centre - QPointF(size.width(), size.height()) / 2, size), symbol,
                       QRectF(symbol.rect()));
}

bool IconButton::hitButton(const QPoint& at) const {
    const QPointF offset = QPointF(at) - QRectF(rect()).center();
    const double radius = m_side / 2.0;
    // Compares squared distances. With side 28 the radius is 14, so a corner, at 14 and 14 from
    // the centre, gives 392 against 196 and misses. The drawn scale does not change this area.
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void IconButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    animate();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    animate();
    QAbstractButton::leaveEvent(event);
}

void IconButton::changeEvent(QEvent* event) {
    // Enabling or disabling under a resting pointer brings no enter or leave event, yet changes
    // the target.
    if (event->type() == QEvent::EnabledChange)
        animate();
    QAbstractButton::changeEvent(event);
}
