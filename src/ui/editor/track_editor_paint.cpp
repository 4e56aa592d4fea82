#include "core/time_text.h"
#include "ui/editor/block_glide.h"
#include "ui/editor/block_label.h"
#include "ui/editor/external_frames.h"
#include "ui/editor/ruler_ticks.h"
#include "ui/editor/tabular_text.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace {

constexpr double cornerRadius = 6;
constexpr double rulerFontSize = 9;
constexpr double rulerTickHeight = 4;
constexpr double rulerTextHeight = track::rulerHeight - rulerTickHeight - 1;
// Hierarchical styles of the window's text colour.
constexpr double tertiaryAlpha = 0.3;
constexpr double quaternaryAlpha = 0.12;
constexpr double plainBorderAlpha = 0.15;
constexpr double selectedBorder = 2.5;
constexpr double slotFillAlpha = 0.12;
// The ruler rises this far into place as it is revealed.
constexpr double rulerRise = 6;
// The blocks grow from a line this thin and this much narrower.
constexpr double revealHeightFrom = 0.09;
constexpr double revealWidthFrom = 0.985;
constexpr double knobSide = 9;
constexpr double playheadWidth = 2;
constexpr double playheadBelowTrack = 14;
// Blocks up to four nominal tiles wide are kept as pictures; wider ones draw only their tiles
// near the window.
constexpr double keptWidest = 4 * 16 * track::trackHeight / 9;
// The playhead's shadow as rings of pen width and opacity, widest first.
constexpr std::pair<double, double> shadowRings[] = {{4, 0.12}, {2.5, 0.2}, {1, 0.35}};

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

QPainterPath roundedBlock(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

} // namespace

std::optional<QRectF> TrackEditor::blockRect(const QUuid& segment) const {
    for (const track::Item& item : layout().items) {
        if (item.segment.id == segment)
            return QRectF(track::edgeRoom - m_view.scroll + item.x, track::trackTop, item.width,
                          track::trackHeight);
    }
    return std::nullopt;
}

void TrackEditor::paintEvent(QPaintEvent* event) {
    const track::Layout& shown = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(trackWindow());
    const QRectF dirty = QRectF(event->rect()).intersected(trackWindow());
    if (dirty.top() < track::rulerHeight)
        paintRuler(painter, shown);
    paintBlocks(painter, shown, dirty);
    if (dirty.bottom() > track::laneTop)
        paintAudioLane(painter, dirty);
    paintDrag(painter, shown);
    paintPlayhead(painter);
    paintFileDrag(painter);
    m_playheadRect = playheadStripAt(m_video.playhead());
}

// Labels at the ruler's step, each starting at its tick and reading to the right of it.
void TrackEditor::paintRuler(QPainter& painter, const track::Layout& shown) {
    const double reveal = rulerReveal();
    if (reveal <= 0)
        return;
    const QColor tertiary = withAlpha(palette().color(QPalette::WindowText), tertiaryAlpha);
    const ruler::Window window{m_view.scroll, m_geometry.trackWidth,
                               m_geometry.contentWidth(m_view.zoom)};
    const QList<ruler::Mark> marks =
        ruler::marks(shown, m_video.segments(), window, [&](double time) {
            return rulerLabel(formatTime(time), tertiary).deviceIndependentSize().width();
        });
    if (marks.isEmpty())
        return;
    painter.save();
    painter.setOpacity(reveal);
    painter.translate(track::edgeRoom - m_view.scroll, rulerRise * (1 - reveal));
    for (const ruler::Mark& mark : marks) {
        painter.fillRect(QRectF(mark.x, rulerTextHeight + 1, 1, rulerTickHeight), tertiary);
        if (mark.labelled)
            painter.drawPixmap(QPointF(mark.x, 0), rulerLabel(formatTime(mark.time), tertiary));
    }
    painter.restore();
}

// Labels are drawn once and kept until the palette or the screen's scale changes: text is the
// costliest part of the ruler, and the same few labels come back as the view scrolls.
QPixmap TrackEditor::rulerLabel(const QString& text, const QColor& colour) {
    const double ratio = devicePixelRatioF();
    const qint64 look = palette().cacheKey();
    if (look != m_labelsPalette || ratio != m_labelsRatio) {
        m_labels.clear();
        m_labelsPalette = look;
        m_labelsRatio = ratio;
    }
    if (const auto kept = m_labels.constFind(text); kept != m_labels.constEnd())
        return *kept;
    QFont font = this->font();
    font.setPointSizeF(rulerFontSize);
    font.setWeight(QFont::Medium);
    const double width = std::ceil(TabularText::width(QFontMetricsF(font), text));
    QPixmap label((QSizeF(width, rulerTextHeight) * ratio).toSize());
    label.setDevicePixelRatio(ratio);
    label.fill(Qt::transparent);
    QPainter painter(&label);
    painter.setFont(font);
    painter.setPen(colour);
    TabularText::draw(painter, QRectF(0, 0, width, rulerTextHeight), Qt::AlignLeft, text);
    painter.end();
    m_labels.insert(text, label);
    return label;
}

// Only the blocks in the part being painted, and of those only the tiles near the window.
void TrackEditor::paintBlocks(QPainter& painter, const track::Layout& shown, const QRectF& dirty) {
    const double reveal = blocksReveal();
    if (reveal <= 0)
        return;
    const double left = track::edgeRoom - m_view.scroll;
    painter.save();
    painter.setOpacity(reveal);
    if (reveal < 1) {
        const QPointF centre(left + m_geometry.contentWidth(m_view.zoom) / 2,
                             track::trackTop + track::trackHeight / 2);
        painter.translate(centre);
        painter.scale(revealWidthFrom + (1 - revealWidthFrom) * reveal,
                      revealHeightFrom + (1 - revealHeightFrom) * reveal);
        painter.translate(-centre);
    }
    // The dragged segment shows as the selected one: the drop selects it.
    const std::optional<QUuid> selected =
        m_drag.reorder ? std::optional(m_drag.reorder->id) : m_video.selectedSegment();
    const std::optional<QUuid> lifted =
        m_drag.reorder && !m_drag.copy ? std::optional(m_drag.reorder->id) : std::nullopt;
    const double opacity = painter.opacity();
    // Pictures are copied only where they land as drawn: not while the reveal scales the blocks.
    const bool copying = reveal >= 1;
    // Blocks stand on whole pixels, where their kept pictures are copied to unscaled; the wide
    // ones drawn in place too, so that every gap between blocks keeps its width.
    const double ratio = devicePixelRatioF();
    const auto blockAt = [&](double x, double width) {
        return QRectF(std::round((left + x) * ratio) / ratio, track::trackTop, width,
                      track::trackHeight);
    };
    for (const BlockGlide::Leaving& gone : m_glide->leaving()) {
        painter.setOpacity(opacity * gone.opacity);
        const track::Item& item = gone.item;
        const QRectF block = blockAt(item.x, item.width);
        if (!copying || !paintKept(painter, item, block, false))
            paintBlock(painter, item, block, false, dirty);
    }
    for (const track::Item& item : shown.items) {
        // The lifted block is drawn over everything else by paintDrag.
        if (item.segment.id == lifted)
            continue;
        const BlockGlide::Look look = m_glide->look(item);
        const QRectF block = blockAt(look.x, look.width);
        if (reveal >= 1 && !block.intersects(dirty))
            continue;
        track::Item drawn = item;
        drawn.x = look.x;
        drawn.width = look.width;
        painter.setOpacity(opacity * look.opacity);
        const bool chosen = item.segment.id == selected;
        if (!copying || !paintKept(painter, drawn, block, chosen))
            paintBlock(painter, drawn, block, chosen, dirty);
    }
    if (const std::optional<BlockGlide::Look> slot = m_glide->slot(shown)) {
        painter.setOpacity(opacity * slot->opacity);
        paintSlot(painter, track::Slot{slot->x, slot->width});
    }
    painter.restore();
}

// A block no wider than a few tiles is drawn whole into a kept picture and copied from it; false
// when it is wider, and is drawn in place.
bool TrackEditor::paintKept(QPainter& painter, const track::Item& item, const QRectF& block,
                            bool selected) {
    if (item.width > keptWidest)
        return false;
    const Segment& segment = item.segment;
    const double ratio = devicePixelRatioF();
    const QPixmap picture = m_pictures.at(
        {segment.url.value_or(QString()), segment.source.start, segment.source.end, item.width,
         selected},
        ratio, palette().cacheKey(), [&](QPainter& into) {
            const QRectF whole(0, 0, item.width, track::trackHeight);
            paintFace(into, segment, whole, track::tiles(item.width), selected, whole);
        });
    painter.drawPixmap(block.topLeft(), picture);
    return true;
}

void TrackEditor::paintBlock(QPainter& painter, const track::Item& item, const QRectF& block,
                             bool selected, const QRectF& dirty) {
    const double visibleFrom = m_view.scroll - item.x;
    const track::Tiles tiles = track::tiles(
        item.width, track::Span{visibleFrom, visibleFrom + std::max(m_geometry.trackWidth, 1.0)});
    paintFace(painter, item.segment, block, tiles, selected, dirty);
}

// The block's tiles of the given range that meet dirty, its length and its border.
void TrackEditor::paintFace(QPainter& painter, const Segment& segment, const QRectF& block,
                            const track::Tiles& tiles, bool selected, const QRectF& dirty) {
    for (int i = tiles.first; i <= tiles.last; ++i) {
        const QRectF tile(block.left() + i * tiles.tileWidth, block.top(), tiles.tileWidth,
                          block.height());
        if (tile.intersects(dirty))
            paintTile(painter, block, tile, tileFill(segment, i, tiles, tile));
    }
    BlockLabel::paint(painter, block, font(), segment.length());
    painter.setBrush(Qt::NoBrush);
    if (selected) {
        const double inset = selectedBorder / 2;
        painter.setPen(QPen(palette().color(QPalette::Highlight), selectedBorder));
        painter.drawRoundedRect(block.adjusted(inset, inset, -inset, -inset), cornerRadius,
                                cornerRadius);
    } else {
        painter.setPen(QPen(withAlpha(Qt::white, plainBorderAlpha), 1));
        painter.drawRoundedRect(block.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    }
}

// The frame for the middle of the tile's share of the segment, cut to the tile's middle, or the
// thumbnail of the file the segment comes from; a faint placeholder while there is none, and for
// a piece whose file has changed.
QBrush TrackEditor::tileFill(const Segment& segment, int index, const track::Tiles& tiles,
                             const QRectF& tile) {
    const double source =
        segment.source.start + (index + 0.5) * segment.length() / std::max(tiles.count, 1);
    const double ratio = devicePixelRatioF();
    const QBrush placeholder = withAlpha(palette().color(QPalette::WindowText), quaternaryAlpha);
    if (segment.stamp &&
        !m_external->isAsStamped(segment.stampedFile(m_video.url()), *segment.stamp))
        return placeholder;
    const std::optional<QPixmap> picture =
        segment.url ? m_external->at(*segment.url, ratio) : m_tiles.at(source, ratio);
    if (!picture)
        return placeholder;
    QBrush fill(*picture);
    const double left = tile.left() - (picture->width() / ratio - tile.width()) / 2;
    fill.setTransform(QTransform::fromTranslate(left, tile.top()).scale(1 / ratio, 1 / ratio));
    return fill;
}

// Only the first and the last tile of a block have rounded corners: they are rounded rectangles
// reaching past the tile's inner side, cut at it; the others are plain rectangles.
void TrackEditor::paintTile(QPainter& painter, const QRectF& block, const QRectF& tile,
                            const QBrush& fill) const {
    const bool first = tile.left() <= block.left();
    const bool last = tile.right() >= block.right() - 0.001;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    if (!first && !last) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawRect(tile);
        painter.setRenderHint(QPainter::Antialiasing);
        return;
    }
    const QRectF rounded =
        tile.adjusted(first ? 0 : -2 * cornerRadius, 0, last ? 0 : 2 * cornerRadius, 0);
    if (first && last) {
        painter.drawRoundedRect(rounded, cornerRadius, cornerRadius);
        return;
    }
    painter.save();
    painter.setClipRect(tile, Qt::IntersectClip);
    painter.drawRoundedRect(rounded, cornerRadius, cornerRadius);
    painter.restore();
}

// Where a reordered segment would land: a dashed accent outline over a faint accent fill.
void TrackEditor::paintSlot(QPainter& painter, const track::Slot& slot) const {
    const QRectF rect(track::edgeRoom - m_view.scroll + slot.x, track::trackTop, slot.width,
                      track::trackHeight);
    const QColor accent = palette().color(QPalette::Highlight);
    QPen dashed(accent, 2);
    dashed.setDashPattern({2.5, 1.5});
    painter.setPen(dashed);
    painter.setBrush(withAlpha(accent, slotFillAlpha));
    painter.drawPath(roundedBlock(rect.adjusted(1, 1, -1, -1)));
}

// A white knob in the ruler over a white line down through the track and the lane.
void TrackEditor::paintPlayhead(QPainter& painter) const {
    const double reveal = playheadReveal();
    if (reveal <= 0)
        return;
    const double x = rulerX(m_video.playhead());
    const double top = track::rulerHeight - 6;
    const double lineHeight =
        lane::height(m_laneRows.count) + track::trackHeight + playheadBelowTrack;
    QPainterPath head;
    head.addEllipse(QRectF(x - knobSide / 2, top, knobSide, knobSide));
    head.addRect(QRectF(x - playheadWidth / 2, top + knobSide, playheadWidth, lineHeight));
    painter.save();
    painter.setOpacity(reveal);
    painter.setBrush(Qt::NoBrush);
    // A soft dark rim, so that the white head shows on a light window as on the pictures.
    for (const auto& [width, alpha] : shadowRings) {
        painter.setPen(QPen(withAlpha(Qt::black, alpha), width));
        painter.drawPath(head);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(head);
    painter.restore();
}
