/*
 * Paints the cards of the project page straight from the model's roles, holding no card state
 * beyond the side and the motion. Painting starts in paint, which asks the motion where a card is
 * and how far it has come in, then draws it live or as an image made by still. Both ways end in
 * paintCard, which picks the painter for the kind and lays the selection border on top. Thumbnails
 * and waveforms may not be there yet, so cards draw without them until a later repaint.
 */
#include "ui/viewer/project_card_delegate.h"

#include "core/motion.h"
#include "platform/symbols.h"
#include "ui/common/cell_motion.h"
#include "ui/common/materialize_effect.h"
#include "ui/common/thumbnail_loader.h"
#include "ui/common/waveform_shape.h"
#include "ui/viewer/project_page_model.h"
#include "video/waveforms.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using Kind = ProjectPageModel::Kind;

// Cards with a side above this get the larger button and plus: at 140 the play button is still 28
// wide, at 141 it is 40.
constexpr int largeCard = 140;
const QColor teal(48, 176, 199);

Kind kindOf(const QModelIndex& index) {
    return Kind(index.data(ProjectPageModel::kindRole).toInt());
}

QColor accentOf(const QStyleOptionViewItem& option, double alpha = 1) {
    QColor accent = option.palette.color(QPalette::Highlight);
    accent.setAlphaF(float(alpha));
    return accent;
}

} // namespace

ProjectCardDelegate::ProjectCardDelegate(ThumbnailLoader& thumbnails, Waveforms& waveforms,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_thumbnails(thumbnails), m_waveforms(waveforms) {}

// The inset is added on both sides, so a side of 160 asks for 166; paintCard takes the same inset
// off again.
QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {m_side + 2 * inset, m_side + 2 * inset};
}

// Shared by paintMusic and the grid's mouse press: both must pass the card without its inset and
// the same side, or clicks miss the drawn button. A card at 0,0 with side 160 has its centre at
// 79, so the button starts at 59.
QRect ProjectCardDelegate::playButton(const QRect& card, int side) {
    const int button = side > largeCard ? 40 : 28;
    return QRect(card.center() - QPoint(button / 2, button / 2), QSize(button, button));
}

// The import card stays in place; the others come, go and move with the page's motion. A card
// that comes is drawn as an image while it materializes.
void ProjectCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!m_motion || kindOf(index) == Kind::import)
        return paintCard(painter, option, index);
    const CellLook look =
        m_motion->look(index.data(ProjectPageModel::pathRole).toString(), option.rect, {}, false);
    // The image is taken at the card's resting place and only its target is shifted, so the offset
    // counts once.
    if (look.presence < 1) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        return drawMaterialized(painter, still(option, index, ratio),
                                QRectF(option.rect).translated(look.offset),
                                materialize(look.presence));
    }
    painter->save();
    painter->translate(look.offset);
    paintCard(painter, option, index);
    painter->restore();
}

// Reads the index while drawing, so the row must still exist; the grid calls this before a removal
// to keep a picture of the leaving card.
QPixmap ProjectCardDelegate::still(const QStyleOptionViewItem& option, const QModelIndex& index,
                                   qreal ratio) const {
    // Sized in device pixels: a 166 square at ratio 2 takes 332 pixels a side, while paintCard
    // goes on drawing in logical units.
    QPixmap image(option.rect.size() * ratio);
    image.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the inset and rounded corners are never painted.
    image.fill(Qt::transparent);
    QStyleOptionViewItem at = option;
    // The option's rect is a place in the viewport; left there, the card could fall outside the
    // image.
    at.rect.moveTo(0, 0);
    QPainter painter(&image);
    paintCard(&painter, at, index);
    return image;
}

void ProjectCardDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QRectF card = QRectF(option.rect).adjusted(inset, inset, -inset, -inset);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kindOf(index)) {
    case Kind::import:
        paintImport(painter, card, option, index);
        break;
    case Kind::visual:
        paintVisual(painter, card, option, index);
        break;
    case Kind::music:
        paintMusic(painter, card, option, index);
        break;
    }
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(accentOf(option), 3));
        painter->setBrush(Qt::NoBrush);
        // Half of the 3 wide pen falls on each side of the path, so moving it in by 1.5 keeps the
        // border inside the card.
        painter->drawRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
    painter->restore();
}

void ProjectCardDelegate::paintImport(QPainter* painter, const QRectF& card,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    painter->setBrush(accentOf(option, 0.08));
    QPen dashes(accentOf(option, 0.6), 1.5);
    // Dash lengths count in pen widths: at 1.5 wide they come to 6 drawn and 4 left open.
    dashes.setDashPattern({4, 8.0 / 3});
    painter->setPen(dashes);
    painter->drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    const int symbol = m_side > largeCard ? 30 : 22;
    QFont font = option.font;
    font.setWeight(QFont::Medium);
    const int line = QFontMetrics(font).height();
    // Centres plus, gap and label as one block: with a symbol of 30 and a line of 16 it is 54 high
    // and starts 27 above the middle.
    const double top = card.center().y() - (symbol + 8 + line) / 2.0;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    painter->drawPixmap(QPointF(card.center().x() - symbol / 2.0, top),
                        Symbols::tinted(QStringLiteral("plus"), symbol, ratio, accentOf(option)));
    painter->setFont(font);
    painter->setPen(accentOf(option));
    painter->drawText(QRectF(card.left(), top + symbol + 8, card.width(), line), Qt::AlignCenter,
                      index.data().toString());
}

void ProjectCardDelegate::paintVisual(QPainter* painter, const QRectF& card,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    const QString path = index.data(ProjectPageModel::pathRole).toString();
    const ThumbnailLoader::Thumbnail* picture =
        m_thumbnails.thumbnail(index, path, {card.width(), radius, ratio});
    // Null until the picture is there; the grid updates this index when the loader reports it.
    // Nothing clips here, so the rounded corners have to be in the pixmap, which is why the radius
    // is part of the request.
    if (picture) {
        painter->drawPixmap(card.topLeft(), picture->pixmap);
        return;
    }
    QColor placeholder = option.palette.color(QPalette::Text);
    placeholder.setAlphaF(0.08f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(placeholder);
    painter->drawRoundedRect(card, radius, radius);
}

void ProjectCardDelegate::paintMusic(QPainter* painter, const QRectF& card,
                                     const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    QColor top = teal;
    top.setAlphaF(0.85f);
    QColor bottom = teal;
    bottom.setAlphaF(0.45f);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(card, radius, radius);
    const QString path = index.data(ProjectPageModel::pathRole).toString();
    // Without peaks the card simply lacks its outline; the grid repaints when the waveforms
    // change. The outline is filled only, as the pen is still off from the background.
    if (const std::optional<AudioPeaks> wave = m_waveforms.wave(path)) {
        const double height = card.height() * 0.35;
        const QRectF band(card.left() + 8, card.center().y() - height / 2, card.width() - 16,
                          height);
        const WaveformShape shape{wave->peaks, wave->duration, TimeRange{0, wave->duration}};
        painter->setBrush(QColor(255, 255, 255, 89));
        painter->drawPath(shape.path(band));
    }
    const bool playing = index.data(ProjectPageModel::previewingRole).toBool();
    const QRect button = playButton(card.toRect(), m_side);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    painter->drawPixmap(button.topLeft(),
                        Symbols::tinted(playing ? QStringLiteral("stop.circle.fill")
                                                : QStringLiteral("play.circle.fill"),
                                        button.width(), ratio, Qt::white));
    QFont font = option.font;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(Qt::white);
    const QRectF name = card.adjusted(8, 8, -8, -8);
    // Elided to twice the width so that wrapping gives about two lines: a card of 160 leaves 144
    // for the name, so the text is cut at 288.
    painter->drawText(name, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight,
                                                    int(name.width() * 2)));
}
