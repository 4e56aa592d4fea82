/*
 * Draws a still frame and a time label at places the caller sets, and fades the whole widget in
 * and out. setContent only stores the parts and asks for a repaint; moving and sizing the widget
 * is left to the caller. setShown records the wanted state and runs the animation, whose values
 * reach paintEvent through the shared m_opacity. The content is kept during a fade-out, so the
 * bubble does not empty while it is still visible.
 */
#include "ui/editor/playback_bubble.h"

#include "core/motion.h"
#include "ui/common/hud_background.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr double frameRadius = 8;
constexpr double outlineWidth = 2;

} // namespace

PlaybackBubble::PlaybackBubble(QWidget* stage)
    : QWidget(stage), m_fade(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    // Both directions end here, so m_shown tells them apart: only after a fade-out is the widget
    // hidden. Hiding it in setShown would cut the fade short.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_shown)
            hide();
    });
}

void PlaybackBubble::setContent(const std::optional<QImage>& frame, QRectF frameArea,
                                const QString& time, QRectF label) {
    m_frame = frame;
    m_frameArea = frameArea;
    m_time = time;
    m_label = label;
    update();
}

void PlaybackBubble::setShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    const Animation fade = Motion::resolved(Motion::fade());
    m_fade->stop();
    // Starting from the current opacity lets a fade turn round midway: hidden at 0.4, it goes from
    // 0.4 to 0 without a jump.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->setDuration(int(fade.duration.count()));
    m_fade->setEasingCurve(fade.easing);
    if (shown) {
        show();
        raise();
    }
    m_fade->start();
}

// A caption: smaller than the text around it, of medium weight.
QFont PlaybackBubble::timeFont() const {
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setWeight(QFont::Medium);
    return caption;
}

void PlaybackBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    if (m_frame)
        paintFrame(painter);
    HudBackground::paint(painter, m_label, *this);
    // Set after the frame is painted, which leaves the outline's accent pen on the painter.
    painter.setFont(timeFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(m_label, Qt::AlignCenter, m_time);
}

// The frame fills its area, cut to it, in a rounded shape outlined in the accent colour, over a
// soft shadow.
void PlaybackBubble::paintFrame(QPainter& painter) const {
    QPainterPath shape;
    shape.addRoundedRect(m_frameArea, frameRadius, frameRadius);
    // The four shapes overlap, so the shade deepens from about 9% black at the rim to 30% under
    // the frame. Shifted down by 3, they reach 7 below the frame and 1 above, within margin.
    for (int ring = 4; ring >= 1; --ring) {
        QPainterPath shadow;
        shadow.addRoundedRect(m_frameArea.translated(0, 3).adjusted(-ring, -ring, ring, ring),
                              frameRadius + ring, frameRadius + ring);
        painter.fillPath(shadow, QColor(0, 0, 0, 22));
    }
    painter.save();
    painter.setClipPath(shape);
    // A square image in an area of 160 by 90 is scaled to 160 by 160 and centred, so the clip cuts
    // 35 from the top and from the bottom.
    const QSizeF filled =
        QSizeF(m_frame->size()).scaled(m_frameArea.size(), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(), filled);
    target.moveCenter(m_frameArea.center());
    painter.drawImage(target, *m_frame);
    painter.restore();
    QPen outline(palette().color(QPalette::Highlight), outlineWidth);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so moving the path in by half its width keeps the outline inside
    // the area, and a radius of 7 makes its outer edge follow the corner of 8.
    const double inset = outlineWidth / 2;
    painter.drawRoundedRect(m_frameArea.adjusted(inset, inset, -inset, -inset), frameRadius - inset,
                            frameRadius - inset);
}
