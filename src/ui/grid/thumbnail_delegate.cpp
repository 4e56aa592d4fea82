#include "ui/grid/thumbnail_delegate.h"

#include "model/gallery_list_model.h"
#include "ui/grid/thumbnail_loader.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

using Layout = ThumbnailCellLayout;

constexpr double placeholderAlpha = 0.1;
constexpr int placeholderSymbol = 20;
constexpr int badgePoints = 9;
constexpr int heartPoints = 10;

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

int devicePixels(const QPainter* painter, double side) {
    return int(std::ceil(side * painter->device()->devicePixelRatioF()));
}

// White text with a soft dark edge, readable on any picture.
void shadowedText(QPainter* painter, const QRectF& rect, Qt::Alignment align, const QString& text,
                  double shadowAlpha) {
    painter->setPen(QColor(0, 0, 0, int(255 * shadowAlpha)));
    for (const QPointF offset : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        painter->drawText(rect.translated(offset), align, text);
    painter->setPen(Qt::white);
    painter->drawText(rect, align, text);
}

void paintPicture(QPainter* painter, const QRectF& square, const QPixmap* pixmap,
                  const QPalette& palette) {
    QColor tint = palette.color(QPalette::Text);
    tint.setAlphaF(placeholderAlpha);
    painter->fillRect(square, tint);
    if (pixmap) {
        const QSizeF shown = QSizeF(pixmap->size()) / pixmap->devicePixelRatio();
        const QPointF origin = square.center() - QPointF(shown.width() / 2, shown.height() / 2);
        painter->drawPixmap(QRectF(origin, shown), *pixmap, QRectF(pixmap->rect()));
        return;
    }
    const QIcon symbol = QIcon::fromTheme(QStringLiteral("image-x-generic"));
    const QRect place(0, 0, placeholderSymbol, placeholderSymbol);
    painter->setOpacity(0.5);
    symbol.paint(painter, place.translated(square.center().toPoint() - place.center()));
    painter->setOpacity(1);
}

void paintBadges(QPainter* painter, const Layout& layout) {
    const QRectF inner = layout.picture.adjusted(Layout::badgeInset, Layout::badgeInset,
                                                 -Layout::badgeInset, -Layout::badgeInset);
    QFont font = painter->font();
    font.setPointSize(badgePoints);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    if (layout.badge == Layout::Badge::duration) {
        shadowedText(painter, inner, Qt::AlignRight | Qt::AlignBottom, layout.badgeText, 0.6);
    } else if (layout.badge == Layout::Badge::videoSymbol) {
        const int side = QFontMetrics(font).height();
        const QRect place(int(inner.right()) - side, int(inner.bottom()) - side, side, side);
        QIcon::fromTheme(QStringLiteral("camera-video")).paint(painter, place);
    }
    if (layout.heart) {
        font.setPointSize(heartPoints);
        painter->setFont(font);
        shadowedText(painter, inner, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("\u2665"),
                     0.5);
    }
}

} // namespace

ThumbnailDelegate::ThumbnailDelegate(ThumbnailLoader& loader, QObject* parent)
    : QStyledItemDelegate(parent), m_loader(loader) {}

ThumbnailCell ThumbnailDelegate::cell(const QModelIndex& index) const {
    return {index.data(GalleryListModel::currentRole).toBool(),
            m_multi && index.data(GalleryListModel::selectedRole).toBool(),
            index.data(GalleryListModel::likedRole).toBool(),
            m_size,
            index.data(GalleryListModel::isVideoRole).toBool(),
            std::nullopt};
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    ThumbnailCell cell = this->cell(index);
    const QString path = index.data(GalleryListModel::pathRole).toString();
    const ThumbnailLoader::Thumbnail* picture =
        m_loader.thumbnail(index, path, devicePixels(painter, m_size));
    if (picture)
        cell.duration = picture->duration;
    const Layout layout = Layout::of(cell);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF outer(option.rect.topLeft() +
                           QPointF((option.rect.width() - layout.outerSize) / 2,
                                   (option.rect.height() - layout.outerSize) / 2),
                       QSizeF(layout.outerSize, layout.outerSize));
    painter->translate(outer.topLeft());
    const QPainterPath clip = rounded(layout.picture, layout.radius);
    painter->setClipPath(clip);
    paintPicture(painter, layout.picture, picture ? &picture->pixmap : nullptr, option.palette);
    paintBadges(painter, layout);
    painter->setClipping(false);

    const QColor accent = option.palette.color(QPalette::Highlight);
    if (layout.tintOpacity > 0) {
        painter->setOpacity(layout.tintOpacity);
        painter->fillPath(clip, accent);
    }
    if (layout.ringOpacity > 0) {
        const double half = Layout::ringWidth / 2;
        painter->setOpacity(layout.ringOpacity);
        painter->setPen(QPen(accent, Layout::ringWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(rounded(
            QRectF(0, 0, layout.outerSize, layout.outerSize).adjusted(half, half, -half, -half),
            layout.ringRadius - half));
    }
    painter->restore();
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const int outer = int(std::ceil(m_size + 2 * Layout::padding));
    return {outer, outer};
}

bool ThumbnailDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
    return true;
}
