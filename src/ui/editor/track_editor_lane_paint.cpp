/*
 * Paints the audio lane: its ground, then a hint or the clips, each a rounded block with waveform,
 * fade shades and label, topped by the volume line and, when selected, two handles. paintAudioLane
 * takes the rectangles from laneBlocks and hands those that touch the dirty area to
 * paintAudioClip, which works from the bottom layer up. laneLabel only measures; paintClipLabel
 * draws its result and paintEnvelope cuts its room out of the line. An envelope being dragged
 * shows in the line, the handles and the label's position, while the fill, the shades and the
 * volume figure keep to the clip held by m_video.
 */
#include "platform/symbols.h"
#include "ui/common/waveform_shape.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"
#include "video/waveforms.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double cornerRadius = 6;
// Hierarchical styles of the window's text colour.
constexpr double tertiaryAlpha = 0.3;
constexpr double quaternaryAlpha = 0.12;
constexpr double laneAlpha = 0.5;
constexpr double clipAlpha = 0.75;
constexpr double quietClipAlpha = 0.3;
constexpr double waveAlpha = 0.35;
constexpr double waveInset = 3;
constexpr double fadeShade = 0.45;
constexpr double plainBorderAlpha = 0.15;
constexpr double selectedBorder = 2.5;
constexpr double labelInset = 6;
constexpr double labelSpacing = 4;
// The volume line stops this far from the label.
constexpr double labelGap = 2;
constexpr int clipSymbolSize = 10;
constexpr double captionSize = 8;
constexpr double nameFrom = 70;
constexpr double volumeFrom = 120;
constexpr double volumeTextAlpha = 0.8;
constexpr double placeholderSize = 10;
constexpr int placeholderSymbolSize = 11;
constexpr double lineAlpha = 0.9;
constexpr double lineWidth = 1.5;
// A fade's end of the volume line drops to this far above the row's bottom.
constexpr double fadeFloor = 3;
// These two match the constants behind laneHandles in track_editor_lane.cpp; if they differ, the
// handles leave the line.
constexpr double volumeTop = 4;
constexpr double volumeTravel = track::rowHeight - 2 * volumeTop;
constexpr double handleSide = 10;
constexpr double handleBorder = 2;
constexpr double handleShadow = 0.35;

// Multiplies the colour's own alpha instead of replacing it, so factors combine: the lane's ground
// at 0.12 times 0.5 comes to 0.06 of an opaque text colour.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

bool darkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

// The system's teal for music and green for the video's own sound, a shade brighter when dark.
QColor clipColour(bool detached, bool dark) {
    if (detached)
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
}

QString clipSymbol(const AudioClip& clip) {
    // Exactly zero volume wins over the clip's kind. Turning the whole audio track off dims the
    // block but leaves its symbol.
    if (clip.volume == 0)
        return QStringLiteral("speaker.slash.fill");
    return clip.detached ? QStringLiteral("waveform") : QStringLiteral("music.note");
}

QFont caption(QFont font, double size, QFont::Weight weight) {
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

} // namespace

// The lane's ground, a placeholder while it has no clips, and the clips on their rows.
void TrackEditor::paintAudioLane(QPainter& painter, const QRectF& dirty) {
    const double reveal = laneReveal();
    if (reveal <= 0)
        return;
    const QRectF lane = laneRect();
    painter.save();
    painter.setOpacity(reveal);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette().color(QPalette::WindowText), quaternaryAlpha * laneAlpha));
    painter.drawRoundedRect(lane, cornerRadius, cornerRadius);
    const QList<LaneBlock> blocks = laneBlocks();
    if (blocks.isEmpty())
        paintLanePlaceholder(painter, lane);
    // The selected clip last, so that no other covers its handles.
    const std::optional<QUuid> selected = m_video.selectedAudio();
    // Without a selection no id equals the empty optional, so the first pass paints each block
    // that touches the dirty area and the second paints none.
    for (const bool chosen : {false, true}) {
        for (const LaneBlock& block : blocks) {
            // The handles stand out of the block by half their size.
            if ((block.clip.id == selected) == chosen &&
                block.rect.adjusted(-handleSide, 0, handleSide, 0).intersects(dirty))
                paintAudioClip(painter, block);
        }
    }
    painter.restore();
}

std::optional<QString> TrackEditor::lanePlaceholder() const {
    const EditState edit = m_video.edit();
    if (!edit.audio.isEmpty())
        return std::nullopt;
    return edit.videoAudioMuted ? tr("No sound")
                                : tr("Drag music here from Project, or Detach Audio");
}

void TrackEditor::paintLanePlaceholder(QPainter& painter, const QRectF& lane) const {
    const QString text = lanePlaceholder().value_or(QString());
    const QFont font = caption(this->font(), placeholderSize, QFont::Normal);
    const QColor tertiary = withAlpha(palette().color(QPalette::WindowText), tertiaryAlpha);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const double width = placeholderSymbolSize + labelSpacing + textWidth;
    const double left = lane.center().x() - width / 2;
    const QPixmap symbol = Symbols::tinted(QStringLiteral("music.note"), placeholderSymbolSize,
                                           devicePixelRatioF(), tertiary);
    painter.drawPixmap(QPointF(left, lane.center().y() - placeholderSymbolSize / 2.0), symbol);
    painter.setFont(font);
    painter.setPen(tertiary);
    painter.drawText(QRectF(left + placeholderSymbolSize + labelSpacing, lane.top(), textWidth + 1,
                            lane.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

void TrackEditor::paintAudioClip(QPainter& painter, const LaneBlock& block) {
    const AudioClip& clip = block.clip;
    // Silent by its own volume or because the audio track is off; either way only the fill grows
    // fainter, from 0.75 to 0.3.
    const bool quiet = clip.volume == 0 || m_video.edit().audioTrackOff;
    const bool selected = m_video.selectedAudio() == clip.id;
    const std::optional<LaneLabel> label = laneLabel(block);
    QPainterPath shape;
    shape.addRoundedRect(block.rect, cornerRadius, cornerRadius);
    painter.save();
    // Keeps the wave, the shades and the label inside the rounded corners. Intersecting respects a
    // clip already set on the painter, where the default would replace it.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillPath(shape, withAlpha(clipColour(clip.detached, darkPalette(palette())),
                                      quiet ? quietClipAlpha : clipAlpha));
    paintClipWave(painter, block);
    paintClipFades(painter, block);
    if (label)
        paintClipLabel(painter, *label, clip);
    painter.setBrush(Qt::NoBrush);
    if (selected) {
        // A stroke is centred on its path, so the path moves in by half the width; on the block's
        // edge the clip would cut off the outer 1.25 of the 2.5.
        const double inset = selectedBorder / 2;
        painter.setPen(QPen(palette().color(QPalette::Highlight), selectedBorder));
        painter.drawRoundedRect(block.rect.adjusted(inset, inset, -inset, -inset), cornerRadius,
                                cornerRadius);
    } else {
        painter.setPen(QPen(withAlpha(Qt::white, plainBorderAlpha), 1));
        painter.drawRoundedRect(block.rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                                cornerRadius);
    }
    // Ends the clip before the volume line, whose stroke and caps may reach past the rounded
    // shape, as may the handles.
    painter.restore();
    paintEnvelope(painter, block, selected, label);
    if (selected)
        paintLaneHandles(painter, block);
}

// Only the bars of the part of the block in the window, give or take the edge room.
void TrackEditor::paintClipWave(QPainter& painter, const LaneBlock& block) {
    const std::optional<AudioPeaks> wave = m_services.waveforms.wave(block.clip.url);
    if (!wave)
        return;
    const double x0 = block.span.x;
    // The range in the file starts at the clip's source start and lasts as long as its span: a
    // source start of 10 and a span from 2 to 5 give 10 to 13. The visible part counts from the
    // block's left edge: with the scroll at 300, the block at 200 and a track 500 wide it is 100
    // to 600, before the edge room on both sides. The width counts as at least 1, so the window
    // does not collapse while the track has none.
    const WaveformShape shape{
        wave->peaks, wave->duration,
        TimeRange{block.clip.source.start,
                  block.clip.source.start + (block.span.end - block.span.start)},
        WaveformShape::Visible{m_view.scroll - x0 - track::edgeRoom,
                               m_view.scroll - x0 + std::max(m_geometry.trackWidth, 1.0) +
                                   track::edgeRoom}};
    // Plain rectangles without antialiasing: a path of hundreds of rounded bars costs far more
    // to fill, and at 2 points wide the rounding does not show.
    const QList<QRectF> bars = shape.bars(block.rect.adjusted(0, waveInset, 0, -waveInset));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::white, waveAlpha));
    painter.drawRects(bars.constData(), int(bars.size()));
    painter.restore();
}

// Shade darkening towards the ends the fades take.
void TrackEditor::paintClipFades(QPainter& painter, const LaneBlock& block) const {
    const QRectF& rect = block.rect;
    // Length times scale gives points, held to half the block so that the two shades cannot
    // overlap. On a block 100 wide at scale 20 a fade of 3 would take 60 and gets 50.
    const double fadeIn = std::min(block.clip.fadeIn * block.span.scale, rect.width() / 2);
    const double fadeOut = std::min(block.clip.fadeOut * block.span.scale, rect.width() / 2);
    const QColor shade = withAlpha(Qt::black, fadeShade);
    if (fadeIn > 0) {
        QLinearGradient in(rect.left(), 0, rect.left() + fadeIn, 0);
        in.setColorAt(0, shade);
        in.setColorAt(1, Qt::transparent);
        painter.fillRect(QRectF(rect.left(), rect.top(), fadeIn, rect.height()), in);
    }
    if (fadeOut > 0) {
        QLinearGradient out(rect.right() - fadeOut, 0, rect.right(), 0);
        out.setColorAt(0, Qt::transparent);
        out.setColorAt(1, shade);
        painter.fillRect(QRectF(rect.right() - fadeOut, rect.top(), fadeOut, rect.height()), out);
    }
}

// The symbol, then the name on a block wider than 70, then the volume on one wider than 120. The
// selected clip's handles stand over the block, so its label keeps between them.
std::optional<TrackEditor::LaneLabel> TrackEditor::laneLabel(const LaneBlock& block) const {
    const AudioClip& clip = block.clip;
    const QRectF& rect = block.rect;
    double left = rect.left() + labelInset;
    double right = rect.right() - labelInset;
    if (m_video.selectedAudio() == clip.id) {
        // laneHandles follows an envelope being dragged, so the label gives way as the handle
        // moves. On a block from 0 with its left handle at 30 the label starts at 30 + 5 + 4 = 39
        // instead of 6.
        const auto [in, out] = laneHandles(block);
        left = std::max(left, in.x() + handleSide / 2 + labelSpacing);
        right = std::min(right, out.x() - handleSide / 2 - labelSpacing);
    }
    // No room even for the symbol: the block gets no label, and its volume line runs unbroken.
    if (left + clipSymbolSize > right)
        return std::nullopt;
    LaneLabel label;
    label.symbol = QPointF(left, rect.center().y() - clipSymbolSize / 2.0);
    // From here x is the right end of what has been placed and height the tallest part; together
    // they bound the room that paintEnvelope keeps free, so a short name leaves the rest to the
    // line.
    double x = left + clipSymbolSize;
    double height = clipSymbolSize;
    if (rect.width() > nameFrom && x + labelSpacing < right) {
        x += labelSpacing;
        const QFontMetricsF metrics(caption(font(), captionSize, QFont::Medium));
        // Full volume needs no figure, and zero already shows in the symbol. The figure drops its
        // fraction, so 0.375 reads 37%.
        const bool showVolume = rect.width() > volumeFrom && clip.volume != 0 && clip.volume != 1;
        const QString volume = tr("%1%").arg(qlonglong(clip.volume * 100));
        const QFontMetricsF volumeMetrics(caption(font(), captionSize, QFont::Normal));
        const double volumeWidth =
            showVolume ? volumeMetrics.horizontalAdvance(volume) + labelSpacing : 0;
        // The volume's width is set aside first, so a long name is shortened and the figure keeps
        // its place. Only the last suffix goes: take.two.mp3 is shown as take.two.
        label.name = metrics.elidedText(QFileInfo(clip.url).completeBaseName(), Qt::ElideRight,
                                        std::max(0.0, right - x - volumeWidth));
        const double nameWidth = metrics.horizontalAdvance(label.name);
        label.nameRect = QRectF(x, rect.top(), nameWidth + 1, rect.height());
        x += nameWidth;
        height = std::max(height, metrics.height());
        if (showVolume) {
            x += labelSpacing;
            label.volume = volume;
            label.volumeRect = QRectF(x, rect.top(), std::max(0.0, right - x), rect.height());
            x = std::min(right, x + volumeMetrics.horizontalAdvance(volume));
        }
    }
    // In whole points, so that the line stops at a pixel's edge.
    label.room = QRectF(QRectF(left, rect.center().y() - height / 2, x - left, height)
                            .marginsAdded(QMarginsF(labelGap, labelGap, labelGap, labelGap))
                            .toAlignedRect());
    return label;
}

void TrackEditor::paintClipLabel(QPainter& painter, const LaneLabel& label,
                                 const AudioClip& clip) const {
    painter.drawPixmap(label.symbol, Symbols::tinted(clipSymbol(clip), clipSymbolSize,
                                                     devicePixelRatioF(), Qt::white));
    if (label.name.isEmpty())
        return;
    painter.setPen(Qt::white);
    // The fonts here must be those laneLabel measured with, or the texts no longer fit their
    // rectangles and the gap in the line.
    painter.setFont(caption(font(), captionSize, QFont::Medium));
    painter.drawText(label.nameRect, Qt::AlignLeft | Qt::AlignVCenter, label.name);
    if (label.volume.isEmpty())
        return;
    painter.setFont(caption(font(), captionSize, QFont::Normal));
    painter.setPen(withAlpha(Qt::white, volumeTextAlpha));
    painter.drawText(label.volumeRect, Qt::AlignLeft | Qt::AlignVCenter, label.volume);
}

// The volume line with its fades, which leaves the label's room free so that the line never runs
// through the letters.
void TrackEditor::paintEnvelope(QPainter& painter, const LaneBlock& block, bool selected,
                                const std::optional<LaneLabel>& label) const {
    const AudioClip shown = envelopeShown(block.clip);
    // An unselected clip at full volume without fades would only show a flat line, so it gets
    // none.
    if (!selected && shown.fadeIn <= 0 && shown.fadeOut <= 0 && shown.volume >= 1)
        return;
    const QRectF& rect = block.rect;
    const double width = rect.width();
    // The same formula as in laneHandles, which keeps the handles on the line. Volume 0.5 gives
    // half the travel plus 4, the middle of the row.
    const double y = rect.top() + volumeTravel * (1 - shown.volume) + volumeTop;
    const double floor = rect.bottom() - fadeFloor;
    const double fadeIn = std::min(shown.fadeIn * block.span.scale, width / 2);
    const double fadeOut = std::min(shown.fadeOut * block.span.scale, width / 2);
    // Four points: up from the floor over the fade-in, level, and down over the fade-out. Without
    // a fade that end sits at y already, and its sloping piece has no length.
    QPainterPath line(QPointF(rect.left(), shown.fadeIn > 0 ? floor : y));
    line.lineTo(rect.left() + fadeIn, y);
    line.lineTo(rect.right() - fadeOut, y);
    line.lineTo(rect.right(), shown.fadeOut > 0 ? floor : y);
    painter.save();
    if (label) {
        QPainterPath around;
        // Larger than the block by the line's width, so the clip takes away only the label's room
        // and not the round caps at the ends.
        around.addRect(rect.marginsAdded(QMarginsF(lineWidth, lineWidth, lineWidth, lineWidth)));
        QPainterPath room;
        room.addRect(label->room);
        painter.setClipPath(around.subtracted(room), Qt::IntersectClip);
    }
    // drawPath also fills with the current brush, which would shade the area under the line.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(Qt::white, lineAlpha), lineWidth, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPath(line);
    painter.restore();
}

// The selected clip's two handles on its volume line.
void TrackEditor::paintLaneHandles(QPainter& painter, const LaneBlock& block) const {
    const auto [in, out] = laneHandles(block);
    const QColor accent = palette().color(QPalette::Highlight);
    painter.save();
    for (const QPointF& centre : {in, out}) {
        const QRectF circle(centre.x() - handleSide / 2, centre.y() - handleSide / 2, handleSide,
                            handleSide);
        painter.setPen(QPen(withAlpha(Qt::black, handleShadow), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.translated(0, 0.75));
        painter.setPen(QPen(accent, handleBorder));
        painter.setBrush(Qt::white);
        const double inset = handleBorder / 2;
        // Moved in by half the border, so the ring's outer edge keeps to the 10 points that
        // laneLabel reckons with.
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }
    painter.restore();
}
