/*
 * Paints a thumbnail cell from three sources: the row's model data, the loader's picture and the
 * momentary look the motion object gives. The first two become a layout, and the picture, badges
 * and marks are then painted in that order, each over the one before. Live painting and stills
 * share this path and differ only in what they ask of the motion object. Symbols and placeholders
 * are rendered once and kept in static caches, keyed by the values that shape them.
 */
#include "ui/grid/thumbnail_delegate.h"

#include "model/gallery_list_model.h"
#include "platform/symbols.h"
#include "ui/common/cell_motion.h"
#include "ui/common/materialize_effect.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

using Layout = ThumbnailCellLayout;

constexpr double placeholderAlpha = 0.1;
constexpr double placeholderSymbolAlpha = 0.3;
// In points, like the other sizes here; the pixel ratio comes in only when a pixmap is rendered.
constexpr int placeholderSymbol = 20;
constexpr int badgePoints = 9;
constexpr int heartPoints = 10;

// Symbols render slowly, and every visible cell paints one on each frame.
QPixmap symbol(const QString& name, int side, const QColor& colour, const QPainter* painter) {
    static QHash<QString, QPixmap> rendered;
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The pixel ratio is part of the key, so a screen of another density gets its own rendering
    // instead of a scaled one. The colour's alpha counts too, as rgba() includes it.
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(name).arg(side).arg(ratio).arg(colour.rgba());
    auto found = rendered.constFind(key);
    if (found == rendered.constEnd())
        found = rendered.insert(key, Symbols::tinted(name, side, ratio, colour));
    return *found;
}

// A white symbol with a soft dark edge, as the badge texts have, one point of edge around it.
QPixmap shadowedSymbol(const QString& name, int side, double shadowAlpha, const QPainter* painter) {
    static QHash<QString, QPixmap> rendered;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(name).arg(side).arg(ratio).arg(shadowAlpha);
    auto found = rendered.constFind(key);
    if (found != rendered.constEnd())
        return *found;
    // Two more points than the symbol leave one for the edge on each side: a 12-point symbol at
    // ratio 2 takes 28 by 28 pixels.
    QPixmap image(QSize(side + 2, side + 2) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter drawing(&image);
    const QPixmap edge = symbol(name, side, QColor(0, 0, 0, int(255 * shadowAlpha)), painter);
    // The white symbol will lie at (1, 1), so these offsets put the dark copies one point to its
    // right, left, bottom and top.
    for (const QPointF offset : {QPointF(2, 1), QPointF(0, 1), QPointF(1, 2), QPointF(1, 0)})
        drawing.drawPixmap(offset, edge);
    drawing.drawPixmap(QPointF(1, 1), symbol(name, side, Qt::white, painter));
    // Painting ends before the pixmap is copied into the cache, so the cached copy is the finished
    // drawing.
    drawing.end();
    return *rendered.insert(key, image);
}

// The symbol's own top left corner at at.
void drawShadowedSymbol(QPainter* painter, QPointF at, const QString& name, int side,
                        double shadowAlpha) {
    // The pixmap starts one point before the symbol because of its edge.
    painter->drawPixmap(at - QPointF(1, 1), shadowedSymbol(name, side, shadowAlpha, painter));
}

// White text with a soft dark edge, readable on any picture.
void shadowedText(QPainter* painter, const QRectF& rect, Qt::Alignment align, const QString& text,
                  double shadowAlpha) {
    // The pen stays changed afterwards; paintCell restores the painter once the cell is done.
    painter->setPen(QColor(0, 0, 0, int(255 * shadowAlpha)));
    for (const QPointF offset : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        painter->drawText(rect.translated(offset), align, text);
    painter->setPen(Qt::white);
    painter->drawText(rect, align, text);
}

// The tinted square with the photo symbol, the same for every cell that waits for its picture.
QPixmap placeholder(const Layout& layout, const QColor& tint, const QPainter* painter) {
    static QHash<QString, QPixmap> rendered;
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The width stands for both sides, because the picture is square.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(layout.picture.width())
                            .arg(layout.radius)
                            .arg(ratio)
                            .arg(tint.rgba());
    auto found = rendered.constFind(key);
    if (found != rendered.constEnd())
        return *found;
    const QSizeF side = layout.picture.size();
    QPixmap tile((side * ratio).toSize());
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter drawing(&tile);
    drawing.setRenderHint(QPainter::Antialiasing);
    drawing.setPen(Qt::NoPen);
    drawing.setBrush(tint);
    drawing.drawRoundedRect(QRectF(QPointF(), side), layout.radius, layout.radius);
    // The symbol is the tint's colour, stronger: the tertiary text style.
    QColor tertiary = tint;
    // This replaces the tint's alpha rather than multiplying it, so the symbol is drawn at 0.3 and
    // not at 0.03.
    tertiary.setAlphaF(placeholderSymbolAlpha);
    // Centred: in a 56-point square the 20-point symbol starts at 18.
    drawing.drawPixmap(
        QPointF(side.width() - placeholderSymbol, side.height() - placeholderSymbol) / 2,
        symbol(QStringLiteral("photo"), placeholderSymbol, tertiary, painter));
    drawing.end();
    return *rendered.insert(key, tile);
}

// The picture, already cut to the rounded square, over the placeholder while it fades in; the
// placeholder alone while there is none.
void paintPicture(QPainter* painter, const Layout& layout, const QPixmap* pixmap, double opacity,
                  const QPalette& palette) {
    // A fully faded-in picture is painted without the placeholder beneath it.
    if (!pixmap || opacity < 1) {
        QColor tint = palette.color(QPalette::Text);
        tint.setAlphaF(placeholderAlpha);
        painter->drawPixmap(layout.picture.topLeft(), placeholder(layout, tint, painter));
    }
    if (!pixmap)
        return;
    // The fade multiplies the opacity the cell already has: a cell at 0.5 with its picture at 0.5
    // paints the picture at 0.25. The placeholder keeps the cell's own opacity.
    const double full = painter->opacity();
    painter->setOpacity(full * opacity);
    painter->drawPixmap(layout.picture.topLeft(), *pixmap);
    painter->setOpacity(full);
}

// The liked heart, or on its way in or out: only a heart on its way pays for the blur.
void paintHeart(QPainter* painter, QPointF bottomLeft, double progress) {
    if (progress <= 0)
        return;
    // The font found here is the demi-bold one set by paintBadges; the symbol's side follows its
    // line height at the heart's size.
    QFont font = painter->font();
    font.setPointSize(heartPoints);
    const int side = QFontMetrics(font).height();
    const QPointF at(bottomLeft.x(), bottomLeft.y() - side);
    const QString heart = QStringLiteral("heart.fill");
    if (progress >= 1) {
        drawShadowedSymbol(painter, at, heart, side, 0.5);
        return;
    }
    // The target rectangle includes the one-point edge, just as drawShadowedSymbol places it, so
    // the resting heart takes over in the same spot.
    const QPixmap image = shadowedSymbol(heart, side, 0.5, painter);
    drawMaterialized(painter, image, QRectF(at - QPointF(1, 1), QSizeF(side + 2, side + 2)),
                     materialize(progress));
}

// Takes the heart's progress instead of reading layout.heart, because a heart just removed may
// still be on its way out.
void paintBadges(QPainter* painter, const Layout& layout, double heart) {
    const QRectF inner = layout.picture.adjusted(Layout::badgeInset, Layout::badgeInset,
                                                 -Layout::badgeInset, -Layout::badgeInset);
    QFont font = painter->font();
    font.setPointSize(badgePoints);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    if (layout.badge == Layout::Badge::duration) {
        shadowedText(painter, inner, Qt::AlignRight | Qt::AlignBottom, layout.badgeText, 0.6);
    } else if (layout.badge == Layout::Badge::videoSymbol) {
        // As tall as a line of the badge font, so the symbol takes the height a duration text
        // would.
        const int side = QFontMetrics(font).height();
        drawShadowedSymbol(painter, QPointF(inner.right() - side, inner.bottom() - side),
                           QStringLiteral("video.fill"), side, 0.6);
    }
    paintHeart(painter, inner.bottomLeft(), heart);
}

// The multi-selection tint over the picture and the ring around the padded cell.
void paintMarks(QPainter* painter, const Layout& layout, const CellMarks& marks,
                const QColor& accent) {
    const double full = painter->opacity();
    if (marks.tint > 0) {
        painter->setOpacity(full * marks.tint);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawRoundedRect(layout.picture, layout.radius, layout.radius);
    }
    if (marks.ring > 0) {
        // A pen straddles its path, so the path is drawn in by half the pen's width to keep the
        // ring inside the cell. With a width of 2.5 in a 62-point cell it runs from 1.25 to 60.75,
        // and the stroke's outer side from 0 to 62. The corner radius shrinks by the same half.
        const double half = Layout::ringWidth / 2;
        const QRectF ring =
            QRectF(0, 0, layout.outerSize, layout.outerSize).adjusted(half, half, -half, -half);
        painter->setOpacity(full * marks.ring);
        painter->setPen(QPen(accent, Layout::ringWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(ring, layout.ringRadius - half, layout.ringRadius - half);
    }
    painter->setOpacity(full);
}

// A cell coming or going, smaller about its centre and fainter.
void applyPresence(QPainter* painter, const Layout& layout, double presence) {
    // A cell fully present needs no transform. Otherwise this must run before the paint steps,
    // since they work in the painter's coordinates and multiply the opacity they find.
    if (presence >= 1)
        return;
    const QPointF centre(layout.outerSize / 2, layout.outerSize / 2);
    const double scale = CellLook::scaleAt(presence);
    painter->translate(centre);
    painter->scale(scale, scale);
    // Moves the origin back after scaling; without it the cell's top left corner would land at its
    // centre.
    painter->translate(-centre);
    painter->setOpacity(painter->opacity() * presence);
}

} // namespace

ThumbnailDelegate::ThumbnailDelegate(ThumbnailLoader& loader, QObject* parent)
    : QStyledItemDelegate(parent), m_loader(loader) {}

// The radius depends on the size alone, so a cell with nothing else set is enough. Pictures are
// thus cut with the same corners as the placeholder and the tint: 5 at size 80, 8 at 81.
ThumbnailLoader::Tile ThumbnailDelegate::tile(qreal ratio) const {
    ThumbnailCell plain;
    plain.size = m_size;
    return {m_size, Layout::of(plain).radius, ratio};
}

ThumbnailCell ThumbnailDelegate::cell(const QModelIndex& index) const {
    // The values follow the order of ThumbnailCell's fields and must change with it. The duration
    // stays empty here; paintCell fills it in when there is a picture.
    return {index.data(GalleryListModel::currentRole).toBool(),
            m_multi && index.data(GalleryListModel::selectedRole).toBool(),
            index.data(GalleryListModel::likedRole).toBool(),
            m_size,
            index.data(GalleryListModel::isVideoRole).toBool(),
            std::nullopt};
}

// Badges stay clear of the rounded corners, so nothing is clipped: clipping to a path is slow
// with many cells on screen.
void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    paintCell(painter, option, index, Moment::live);
}

QPixmap ThumbnailDelegate::still(const QStyleOptionViewItem& option, const QModelIndex& index,
                                 qreal ratio) const {
    QPixmap image(option.rect.size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QStyleOptionViewItem at = option;
    // The image holds just this cell, so the cell moves to its origin; one lying at (300, 120) in
    // the view would otherwise be painted outside the image.
    at.rect.moveTo(0, 0);
    QPainter painter(&image);
    paintCell(&painter, at, index, Moment::still);
    return image;
}

void ThumbnailDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index, Moment moment) const {
    const QString path = index.data(GalleryListModel::pathRole).toString();
    ThumbnailCell cell = this->cell(index);
    // The ratio is that of the device painted on, so a still gets a picture cut for its own ratio.
    // Null means there is no picture to paint yet.
    const ThumbnailLoader::Thumbnail* picture =
        m_loader.thumbnail(index, path, tile(painter->device()->devicePixelRatioF()));
    // Must come before the layout is made, which picks the badge by the duration.
    if (picture)
        cell.duration = picture->duration;
    const Layout layout = Layout::of(cell);
    const CellLook look = lookOf(path, option.rect, layout, picture, moment);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Centres the cell in a rectangle that may be larger, if only by rounding: size 56.5 needs
    // 62.5 points, sizeHint gives 63, and the inset is 0.25.
    const QPointF inset((option.rect.width() - layout.outerSize) / 2,
                        (option.rect.height() - layout.outerSize) / 2);
    // From here on the origin is the cell's own top left corner, which the layout's rectangles are
    // relative to.
    painter->translate(QPointF(option.rect.topLeft()) + inset + look.offset);
    applyPresence(painter, layout, look.presence);
    paintPicture(painter, layout, picture ? &picture->pixmap : nullptr, look.picture,
                 option.palette);
    paintBadges(painter, layout, look.marks.heart);
    // Marks come last, so the tint lies over the badges as well as the picture.
    paintMarks(painter, layout, look.marks, option.palette.color(QPalette::Highlight));
    painter->restore();
}

CellLook ThumbnailDelegate::lookOf(const QString& path, const QRect& rect, const Layout& layout,
                                   bool pictured, Moment moment) const {
    const CellMarks marks{layout.ringOpacity, layout.tintOpacity, layout.heart ? 1.0 : 0.0};
    if (!m_motion)
        return CellLook::resting(marks);
    // A still has its rectangle moved to the origin, which is not the cell's place in the view, so
    // only the path and marks are passed on.
    if (moment == Moment::still)
        return m_motion->peek(path, marks);
    return m_motion->look(path, rect, marks, pictured);
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Rounded up, so a fractional cell size never cuts off the ring.
    const int outer = int(std::ceil(m_size + 2 * Layout::padding));
    return {outer, outer};
}

bool ThumbnailDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Other kinds of help, and tooltips asked for between cells, go to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
    return true;
}
