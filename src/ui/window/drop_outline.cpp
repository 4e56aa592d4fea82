/*
 * Draws a rounded outline over the parent widget and fades it through one reused animation.
 * setLit() sets the target and starts the fade, each animation step stores the opacity and asks
 * for a repaint, and the end of the fade hides the widget if it is unlit.
 */
#include "ui/window/drop_outline.h"

#include "core/motion.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr double inset = 4;
constexpr double lineWidth = 3;
constexpr double cornerRadius = 10;

} // namespace

DropOutline::DropOutline(QWidget* parent) : QWidget(parent), m_fade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("dropOutline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // No layout manages this widget, so the filter follows the parent's resizes.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] { setVisible(m_lit); });
    hide();
}

void DropOutline::setLit(bool lit) {
    if (lit == m_lit)
        return;
    m_lit = lit;
    const Animation fade = Motion::resolved(Motion::fade());
    m_fade->stop();
    // A fade starts from the opacity now shown: turned off at 0.4, it runs from 0.4 to 0 without a
    // jump.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(lit ? 1.0 : 0.0);
    m_fade->setEasingCurve(fade.easing);
    m_fade->setDuration(int(fade.duration.count()));
    if (lit) {
        setGeometry(parentWidget()->rect());
        raise();
        show();
    }
    m_fade->start();
}

bool DropOutline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DropOutline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(QPen(palette().color(QPalette::Highlight), lineWidth));
    painter.setBrush(Qt::NoBrush);
    // The stroke lies inside the inset rectangle.
    const double half = lineWidth / 2;
    // Each side moves in by 4 + 1.5 = 5.5, so the stroke of width 3 covers 4 to 7 from the edge.
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(inset + half, inset + half, -inset - half, -inset - half),
        cornerRadius, cornerRadius);
}
