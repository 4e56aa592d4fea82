/*
 * Draws the sidebar's rows, sizes them, and answers where their small targets lie. paint() draws a
 * row straight through paintRow(), or by way of a pixmap while the row is still arriving;
 * paintRow() sends headings and notes to their own painters and builds the rest from panel, icon,
 * editing dot, badge and text, in that order. What a row shows comes from the model's roles, and
 * how far its animations have come from the optional RowFades objects. Hit tests and painting
 * share their geometry, so a change to one must keep the other in step.
 */
#include "ui/sidebar/sidebar_delegate.h"

#include "core/gallery_scanner.h"
#include "core/motion.h"
#include "platform/symbols.h"
#include "ui/common/drag_state.h"
#include "ui/common/materialize_effect.h"
#include "ui/sidebar/row_fades.h"
#include "ui/sidebar/sidebar_model.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

namespace {

constexpr int padding = 4;
constexpr int spacing = 6;
constexpr int rowHeight = 24;
constexpr int resultHeight = 34;
constexpr int headingHeight = 26;

SidebarModel::Kind kindOf(const QModelIndex& index) {
    return SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt());
}

bool isMusicRow(const QModelIndex& index) {
    return kindOf(index) == SidebarModel::Kind::projectMedia &&
           GalleryScanner::isAudio(index.data(SidebarModel::pathRole).toString());
}

// Where paintEditingMark draws the green dot in the whole row.
QRectF editingMarkRect(const QRect& row) {
    // In a row whose right() is 199 the dot spans 188 to 195. paintEditingMark() reaches the same
    // place by its own sum, a centre at 191.5 and a full side of 7, so the two must be changed
    // together.
    return {row.right() - padding - 7.0, row.center().y() - 3.5, 7, 7};
}

QColor secondary(const QPalette& palette) {
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.55f);
    return color;
}

// The desktop theme's folder icon; the style's own where no theme has one.
const QIcon& folderIcon() {
    // The choice between theme and style is made once, on first use, and holds for the life of the
    // process.
    static const QIcon icon = [] {
        const QIcon themed = QAbstractFileIconProvider().icon(QAbstractFileIconProvider::Folder);
        return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DirIcon) : themed;
    }();
    return icon;
}

// The desktop theme's icon of a file, which a file of no kind shown here gets whatever its name.
const QIcon& fileIcon() {
    static const QIcon icon = [] {
        const QIcon themed = QAbstractFileIconProvider().icon(QAbstractFileIconProvider::File);
        return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : themed;
    }();
    return icon;
}

// Making a symbol's icon on every paint would cost more than the paint.
const QIcon& symbol(const QString& name) {
    // The result refers into this hash, where a later insert may move it, so it must be used or
    // copied before another symbol is asked for.
    static QHash<QString, QIcon> icons;
    auto found = icons.find(name);
    if (found == icons.end())
        found = icons.insert(name, Symbols::icon(name));
    return *found;
}

} // namespace

SidebarDelegate::SidebarDelegate(ThumbnailLoader& loader, const DragState& drags, Fades fades,
                                 QObject* parent)
    : QStyledItemDelegate(parent), m_loader(loader), m_drags(drags), m_fades(fades) {}

SidebarDelegate::Icon SidebarDelegate::iconOf(const QModelIndex& index, qreal ratio) const {
    const SidebarModel::Kind kind = kindOf(index);
    if (kind == SidebarModel::Kind::project)
        return {folderIcon()};
    if (kind != SidebarModel::Kind::node && kind != SidebarModel::Kind::projectMedia)
        return {symbol(index.data(SidebarModel::symbolRole).toString())};
    const QString path = index.data(SidebarModel::pathRole).toString();
    // Folders are settled before the media checks, so a folder whose name looks like a picture's
    // still gets the folder icon.
    if (index.data(SidebarModel::isFolderRole).toBool())
        return {folderIcon()};
    if (!GalleryScanner::isMedia(path))
        return {fileIcon()};
    const bool isVideo = GalleryScanner::isVideo(path);
    // There may be no picture yet. The symbol returned with it is what paintIcon() shows until
    // then, and what the picture fades in over.
    const ThumbnailLoader::Thumbnail* picture =
        m_loader.thumbnail(index, path, {double(iconSide), iconRadius, ratio});
    return {symbol(isVideo ? QStringLiteral("video") : QStringLiteral("photo")), picture, isVideo};
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int width = option.rect.width();
    switch (kindOf(index)) {
    case SidebarModel::Kind::section:
        return {width, headingHeight};
    case SidebarModel::Kind::node:
        // A row with a location has a second line of text, for which it gets 10 more than a plain
        // row.
        return {width, index.data(SidebarModel::locationRole).isValid() ? resultHeight : rowHeight};
    default:
        return {width, rowHeight};
    }
}

int SidebarDelegate::textStart() {
    return padding + iconSide + spacing;
}

// The icon is centred in the first 24 of the height, so in a result row of 34 it stands beside the
// title and not between the two lines. onListenButton() tests this same rect, so the button
// answers exactly where it is drawn.
QRect SidebarDelegate::iconRect(const QRect& row) {
    const QRect area = row.adjusted(padding, 0, -padding, 0);
    return {area.left(), area.top() + (qMin(area.height(), rowHeight) - iconSide) / 2, iconSide,
            iconSide};
}

bool SidebarDelegate::onListenButton(const QModelIndex& index, const QRect& row,
                                     const QPoint& point) {
    return isMusicRow(index) && iconRect(row).contains(point);
}

// An empty string means that the point has no help of its own; helpEvent() then leaves the event
// to the base class.
QString SidebarDelegate::helpAt(const QModelIndex& index, const QRect& row, const QPoint& point) {
    if (onListenButton(index, row, point))
        return index.data(SidebarModel::previewingRole).toBool() ? tr("Stop") : tr("Listen");
    const bool editing = kindOf(index) == SidebarModel::Kind::project &&
                         index.data(SidebarModel::currentRole).toBool();
    // A little room around the dot, which is small to aim at.
    if (editing && editingMarkRect(row).adjusted(-3, -3, 3, 3).contains(point))
        return tr("You’re editing this video");
    return {};
}

bool SidebarDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QString help =
        event->type() == QEvent::ToolTip ? helpAt(index, option.rect, event->pos()) : QString();
    if (help.isEmpty())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Given the row's rect, the tip closes when the pointer leaves the row, not as soon as it
    // slips off the small target.
    QToolTip::showText(event->globalPos(), help, view->viewport(), option.rect);
    return true;
}

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& given,
                            const QModelIndex& index) const {
    // Without an arrivals object rows count as fully arrived and are drawn directly.
    const double arrival = m_fades.arrivals ? m_fades.arrivals->progress(index) : 1.0;
    if (arrival >= 1)
        return paintRow(painter, given, index);
    // A row coming in is drawn once as it will stand, then materialized.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    // The pixmap is sized in device pixels to stay sharp: a row of 200 by 24 at a ratio of 2 takes
    // 400 by 48. With the ratio set on it, painting still uses the row's own units.
    QPixmap row((QSizeF(given.rect.size()) * ratio).toSize());
    row.setDevicePixelRatio(ratio);
    row.fill(Qt::transparent);
    QPainter offscreen(&row);
    QStyleOptionViewItem placed = given;
    // The pixmap holds this row alone, so the row is drawn at its origin and not at its place in
    // the list.
    placed.rect.moveTopLeft(QPoint(0, 0));
    paintRow(&offscreen, placed, index);
    // Painting has to end before the pixmap is itself drawn from.
    offscreen.end();
    drawMaterialized(painter, row, QRectF(given.rect), materialize(arrival));
}

void SidebarDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& given,
                               const QModelIndex& index) const {
    QStyleOptionViewItem option = given;
    initStyleOption(&option, index);
    if (kindOf(index) == SidebarModel::Kind::section)
        return paintHeading(painter, option, index);
    if (kindOf(index) == SidebarModel::Kind::noResults)
        return paintNote(painter, option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The panel is painted before the opacity is lowered, so the selection behind a dragged row
    // keeps its full strength.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    // A row whose file is being dragged is drawn faded until the drag ends.
    const qreal opacity = painter->opacity();
    if (m_drags.isDragging(index.data(SidebarModel::pathRole).toString()))
        painter->setOpacity(0.4);

    const bool enabled = option.state & QStyle::State_Enabled;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect iconRect = SidebarDelegate::iconRect(option.rect);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    if (isMusicRow(index))
        paintListenButton(painter, iconRect, index.data(SidebarModel::previewingRole).toBool());
    else
        paintIcon(painter, iconRect, iconOf(index, ratio),
                  enabled ? QIcon::Normal : QIcon::Disabled,
                  m_fades.pictures ? m_fades.pictures->progress(index) : 1.0);
    if (kindOf(index) == SidebarModel::Kind::project) {
        // The same fade serves a dot that comes and one that goes. At a progress of 0.25 the
        // project now being edited shows its dot at 0.25, and the one just left still shows 0.75.
        // With no fade running the progress is 1, which gives a full dot or none.
        const bool editing = index.data(SidebarModel::currentRole).toBool();
        const double dot = m_fades.editingDots ? m_fades.editingDots->progress(index) : 1.0;
        if (const double presence = editing ? dot : 1 - dot; presence > 0)
            paintEditingMark(painter, option.rect.adjusted(0, 0, -padding, 0), presence);
    }

    // The badge is painted first because its width decides how much room is left for the title.
    QRect text = paintBadge(painter, option, index.data(SidebarModel::badgeRole).toInt());
    text.setLeft(iconRect.right() + spacing);
    // Every project row keeps the dot's 7 and a gap free, edited or not, so its title isn't cut
    // differently when the dot comes or goes.
    if (kindOf(index) == SidebarModel::Kind::project)
        text.setRight(text.right() - 7 - spacing);
    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    // The project placeholder is a sentence to read, not a row to choose.
    const bool note = kindOf(index) == SidebarModel::Kind::projectPlaceholder;
    const bool add = kindOf(index) == SidebarModel::Kind::addMedia;
    // The placeholder's grey and the add row's accent colour go before the selection: neither
    // turns to the highlighted text colour when selected.
    const QColor ink =
        note  ? secondary(option.palette)
        : add ? option.palette.color(group, QPalette::Highlight)
              : option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QFont font = option.font;
    if (index.data(SidebarModel::currentRole).toBool())
        font.setWeight(QFont::DemiBold);
    // Measured after the weight is set, as a bolder title is wider and has to be shortened by the
    // font it is drawn in.
    const QFontMetrics metrics(font);
    const QString location = index.data(SidebarModel::locationRole).toString();
    const QRect titleLine(text.left(), text.top(), text.width(), qMin(text.height(), rowHeight));
    painter->save();
    painter->setFont(font);
    painter->setPen(ink);
    // Names are cut in the middle, which keeps both their beginning and their ending in sight; the
    // placeholder sentence is cut at its end.
    painter->drawText(titleLine, Qt::AlignVCenter | Qt::AlignLeft,
                      metrics.elidedText(option.text, note ? Qt::ElideRight : Qt::ElideMiddle,
                                         titleLine.width()));
    if (!location.isEmpty()) {
        QFont caption = option.font;
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        painter->setFont(caption);
        painter->setPen(selected ? ink : secondary(option.palette));
        // The caption overlaps the title's box by a few pixels to sit close under the text. In a
        // result row from 0 to 33 the title's box ends at 23, so the caption starts at 19 and is
        // 14 high.
        const QRect second(text.left(), titleLine.bottom() - 4, text.width(),
                           text.bottom() - titleLine.bottom() + 4);
        painter->drawText(
            second, Qt::AlignTop | Qt::AlignLeft,
            QFontMetrics(caption).elidedText(location, Qt::ElideMiddle, second.width()));
    }
    painter->restore();
    // restore() only goes back to the save() above, made when a dragged row was already at 0.4, so
    // the opacity from before the drag check is put back by hand.
    painter->setOpacity(opacity);
}

// A project's music plays from its row: a teal button with play, or stop while it is heard.
void SidebarDelegate::paintListenButton(QPainter* painter, const QRect& rect, bool previewing) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(48, 176, 199, 204));
    painter->drawRoundedRect(rect, iconRadius, iconRadius);
    const QString name = previewing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill");
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    // The symbol takes half the button's height: in a button of 20 it is 10 wide and starts 5 left
    // of and above the centre.
    const int side = rect.height() / 2;
    painter->drawPixmap(rect.center() - QPoint(side / 2, side / 2),
                        Symbols::tinted(name, side, ratio, Qt::white));
    painter->restore();
}

// The project whose video is being edited: a small green dot at the row's end.
void SidebarDelegate::paintEditingMark(QPainter* painter, const QRect& row, double presence) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(52, 199, 89));
    // Multiplied and not set, so the dot of a row drawn at 0.4 stays faint too: half present, it
    // is painted at 0.2.
    painter->setOpacity(painter->opacity() * presence);
    // The dot grows as it appears, from half its size to the whole: 3.5 at first, 5.25 halfway and
    // 7 at the end.
    const double side = 7 * (0.5 + 0.5 * presence);
    const QPointF centre(row.right() - 3.5, row.center().y());
    painter->drawEllipse(centre, side / 2, side / 2);
    painter->restore();
}

void SidebarDelegate::paintHeading(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QFont font = option.font;
    font.setWeight(QFont::Bold);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->save();
    painter->setFont(font);
    painter->setPen(secondary(option.palette));
    // Taking 4 off the top alone moves the centred text down by 2, nearer to the rows it heads.
    painter->drawText(option.rect.adjusted(padding, 4, -padding, 0),
                      Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    painter->restore();
}

void SidebarDelegate::paintNote(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    painter->setPen(secondary(option.palette));
    // There is no icon on this row, but the text is indented as if there were one, in line with
    // the titles around it.
    painter->drawText(option.rect.adjusted(textStart(), 0, -padding, 0),
                      Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    painter->restore();
}

void SidebarDelegate::paintIcon(QPainter* painter, const QRect& rect, const Icon& icon,
                                QIcon::Mode mode, double pictureOpacity) const {
    // Symbol and picture cross over: at a picture opacity of 0.25 the symbol is drawn at 0.75 of
    // the painter's opacity and the picture at 0.25. Once the picture is full the symbol is left
    // out, and without a picture the symbol is drawn in full whatever pictureOpacity says. Both
    // shares multiply the opacity found on entry, so a dragged row stays faded, and that opacity
    // is put back at the end.
    const qreal opacity = painter->opacity();
    if (!icon.picture || pictureOpacity < 1) {
        painter->setOpacity(opacity * (icon.picture ? 1 - pictureOpacity : 1));
        icon.icon.paint(painter, rect, Qt::AlignCenter, mode);
        painter->setOpacity(opacity);
    }
    if (!icon.picture)
        return;
    painter->setOpacity(opacity * pictureOpacity);
    // The pixmap is drawn unscaled from the corner, so it relies on having come from the loader at
    // the side and ratio that iconOf() asked for.
    painter->drawPixmap(rect.topLeft(), icon.picture->pixmap);
    if (icon.isVideo)
        paintPlayMark(painter, rect);
    painter->setOpacity(opacity);
}

// A small play mark in the corner tells a video from a photo.
void SidebarDelegate::paintPlayMark(QPainter* painter, const QRect& rect) {
    const QRectF mark(rect.right() - 7, rect.bottom() - 7, 7, 7);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 84));
    // The dark disc reaches 1 beyond the mark on each side, so the white triangle stands out on a
    // bright picture too.
    painter->drawEllipse(mark.adjusted(-1, -1, 1, 1));
    painter->setBrush(Qt::white);
    const QPolygonF triangle{{mark.left() + 2, mark.top() + 1.5},
                             {mark.right() - 1, mark.center().y()},
                             {mark.left() + 2, mark.bottom() - 1.5}};
    painter->drawPolygon(triangle);
    painter->restore();
}

// Returns the room left for the title: the padded row when there is no count to show, else what
// lies to the left of the pill.
QRect SidebarDelegate::paintBadge(QPainter* painter, const QStyleOptionViewItem& option,
                                  int count) const {
    QRect room = option.rect.adjusted(padding, 0, -padding, 0);
    if (count <= 0)
        return room;
    QFont font = option.font;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    const QString text = QLocale().toString(count);
    const QFontMetrics metrics(font);
    // The extra 10 leaves 5 on either side of the centred number: digits 14 wide make a pill of
    // 24. Its height of 16 is twice the corner radius, which makes the ends round.
    const int width = metrics.horizontalAdvance(text) + 10;
    const QRect pill(room.right() - width, room.center().y() - 8, width, 16);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor fill = option.palette.color(QPalette::Text);
    fill.setAlphaF(0.1f);
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, 8, 8);
    painter->setFont(font);
    painter->setPen(secondary(option.palette));
    painter->drawText(pill, Qt::AlignCenter, text);
    painter->restore();
    room.setRight(pill.left() - spacing);
    return room;
}
