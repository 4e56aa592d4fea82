/*
 * Draws a widget through a transition by rendering it to a pixmap and painting that faded, scaled
 * and blurred. An animation feeds its value to the effect's progress, each change asks for a
 * repaint, and the draw step turns the progress into a look. Showing removes the effect at the
 * end, while dismissing deletes the widget, so callers must not use a dismissed widget afterwards.
 */
#include "ui/common/materialize_effect.h"

#include "core/motion.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace {

// A blur of about radius points, made by drawing the pixmap smaller and back: cheap enough for
// every frame of a short transition.
QPixmap blurred(const QPixmap& pixmap, double radius) {
    if (radius < 0.5)
        return pixmap;
    // A larger radius means a smaller intermediate: radius 2 gives 1 / (1 + 1) = 0.5, so 100
    // pixels shrink to 50 and are stretched back. The floor of 1 below keeps a tiny pixmap from
    // shrinking to an empty one.
    const double shrink = 1 / (1 + radius / 2);
    const QSize small(std::max(1, static_cast<int>(pixmap.width() * shrink)),
                      std::max(1, static_cast<int>(pixmap.height() * shrink)));
    QPixmap result = pixmap.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .scaled(pixmap.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The sizes above are in device pixels; without the source's ratio the result would draw at
    // the wrong logical size on a scaled display.
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

} // namespace

void drawMaterialized(QPainter* painter, const QPixmap& image, const QRectF& bounds,
                      const MaterializeLook& look) {
    painter->save();
    // Multiplied, so that an opacity the painter already has still counts.
    painter->setOpacity(painter->opacity() * look.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the centre to the origin before scaling, and back after, keeps the centre fixed;
    // scaling alone would also shift the image.
    painter->translate(bounds.center());
    painter->scale(look.scale, look.scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(bounds.topLeft(), blurred(image, look.blurRadius));
    painter->restore();
}

void MaterializeEffect::setProgress(double progress) {
    m_progress = progress;
    update();
}

void MaterializeEffect::draw(QPainter* painter) {
    const MaterializeLook look = materialize(m_progress);
    // A default look means no change, so the source is drawn directly, without the detour through
    // a pixmap.
    if (look == MaterializeLook{}) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    // The offset places the pixmap in logical coordinates, while its size is in device pixels: 200
    // pixels at ratio 2 cover 100 points.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    drawMaterialized(painter, pixmap,
                     QRectF(offset, QSizeF(pixmap.size()) / pixmap.devicePixelRatio()), look);
}

QVariantAnimation* MaterializeEffect::animate(QWidget* widget, double from, double to) {
    auto* effect = new MaterializeEffect(widget);
    // Set before the effect is installed, so the first paint does not use the default progress of
    // 1.
    effect->setProgress(from);
    widget->setGraphicsEffect(effect);
    const Animation motion = Motion::resolved(Motion::snappy());
    // The widget owns the animation: the effect may go first, when another replaces it.
    auto* animation = new QVariantAnimation(widget);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(motion.easing);
    animation->setDuration(static_cast<int>(motion.duration.count()));
    // With the effect as context, the connection ends when the effect is destroyed, and the
    // animation can run on harmlessly.
    connect(animation, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setProgress(value.toDouble()); });
    // The animation deletes itself on stopping, so the returned pointer must not be kept beyond
    // that.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void MaterializeEffect::show(QWidget* widget) {
    QVariantAnimation* animation = animate(widget, 0, 1);
    // Without the effect later paints are direct.
    connect(animation, &QVariantAnimation::finished, widget,
            [widget, effect = QPointer(widget->graphicsEffect())] {
                // Another transition may have replaced the effect meanwhile; its effect must not
                // be removed by this one's end.
                if (effect && widget->graphicsEffect() == effect)
                    widget->setGraphicsEffect(nullptr);
            });
}

void MaterializeEffect::dismiss(QWidget* widget) {
    // Clicks pass to what lies beneath while the widget is still fading.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    QVariantAnimation* animation = animate(widget, 1, 0);
    connect(animation, &QVariantAnimation::finished, widget, &QObject::deleteLater);
}
