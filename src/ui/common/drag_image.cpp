/*
 * Paints each card into an image of its own and then puts the images together in one transparent
 * pixmap. stack() calls card() for the files it takes, and card() sizes itself by the name before
 * it draws the frame, the picture and the text. Everything is laid out in device-independent
 * units; only the buffers are multiplied by the pixel ratio.
 */
#include "ui/common/drag_image.h"

#include "core/display_names.h"
#include "core/image_pipeline.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int wellOrigin = 7;
constexpr int wellSize = 22;
constexpr int wellRadius = 4;
// 7 + 22 + 8 puts the name's left edge at 37.
constexpr int textX = wellOrigin + wellSize + 8;
constexpr qreal cardRadius = 8;

QFont nameFont() {
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

int textWidth(const QString& name) {
    const qreal advance = QFontMetricsF(nameFont()).horizontalAdvance(name);
    return std::min(int(std::ceil(advance)), DragImage::maxTextWidth);
}

// A cached thumbnail fills the well and is cut to it; without one the file's icon stands in.
void drawThumbnail(QPainter& painter, const QString& path, ImagePipeline& pipeline) {
    const QRectF well(wellOrigin, wellOrigin, wellSize, wellSize);
    const std::optional<DecodedPhoto> thumbnail = pipeline.cached(path, true);
    // The null check also keeps the divisions below from a width or height of zero.
    if (!thumbnail || thumbnail->image.isNull()) {
        DisplayNames::icon(path).paint(&painter, well.toRect());
        return;
    }
    const QImage& picture = thumbnail->image;
    // The larger ratio covers the well. A picture of 200 by 100 gets 0.22, the larger of 0.11 and
    // 0.22, and is drawn 44 by 22, with 11 cut off at each side.
    const qreal scale = std::max(well.width() / picture.width(), well.height() / picture.height());
    QRectF target(QPointF(), QSizeF(picture.size()) * scale);
    target.moveCenter(well.center());
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(well, wellRadius, wellRadius);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

} // namespace

int DragImage::cardWidth(const QString& name) {
    // A name 80 wide gives 37 + 80 + 7 + 2 = 126.
    return textX + textWidth(name) + wellOrigin + 2;
}

QImage DragImage::card(const QString& path, ImagePipeline& pipeline, qreal pixelRatio) {
    const QString name = DisplayNames::name(path);
    const int width = cardWidth(name);
    QImage image(QSize(width, cardHeight) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12), 1));
    painter.setBrush(Qt::white);
    // Half a unit inwards, the outline of width 1 lies wholly inside the image instead of losing
    // its outer half at the edge.
    painter.drawRoundedRect(QRectF(0, 0, width, cardHeight).adjusted(0.5, 0.5, -0.5, -0.5),
                            cardRadius, cardRadius);
    drawThumbnail(painter, path, pipeline);

    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    const int text = textWidth(name);
    const qreal lineHeight = metrics.ascent() + metrics.descent();
    const QRectF textRect(textX, (cardHeight - lineHeight) / 2 - 1, text + 2, lineHeight + 2);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0, 0, 0, 0.88));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(name, Qt::ElideMiddle, text + 1));
    return image;
}

QPixmap DragImage::stack(const QStringList& files, ImagePipeline& pipeline, qreal pixelRatio) {
    QList<QImage> cards;
    int width = 0;
    for (const QString& path : files.mid(0, maxCards)) {
        cards.append(card(path, pipeline, pixelRatio));
        width = std::max(width, int(cards.last().deviceIndependentSize().width()));
    }
    // Without cards the height below would come to -4.
    if (cards.isEmpty())
        return {};
    // The last card has no spacing after it: three cards take 3 * 40 - 4 = 116.
    const int height = int(cards.size()) * (cardHeight + cardSpacing) - cardSpacing;
    QPixmap pixmap(QSize(width, height) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (qsizetype i = 0; i < cards.size(); ++i)
        painter.drawImage(QPointF(0, i * (cardHeight + cardSpacing)), cards[i]);
    return pixmap;
}
