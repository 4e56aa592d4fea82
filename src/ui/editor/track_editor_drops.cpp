#include "core/gallery_scanner.h"
#include "core/time_text.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/common/clock_tween.h"
#include "ui/editor/capsule_label.h"
#include "ui/editor/track_editor.h"
#include "ui/editor/track_gestures.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double caretWidth = 3;
// The caret reaches this far above and below the lane it marks.
constexpr double caretReach = 3;
constexpr double caretGlowAlpha = 0.6;
constexpr double caretGlow = 4;
constexpr QMarginsF caretPadding{6, 2, 6, 2};
// The caret's label stands this far right of the caret and down from the lane's top.
constexpr QPointF caretLabelOffset{6, 4};
constexpr double laneBorder = 2;
constexpr double laneRadius = 6;

// The local files a drag carries, in its order; a web address is not one.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

std::optional<double> TrackEditor::trackDropX() const {
    if (!m_fileDrag || m_fileDrag->lane)
        return std::nullopt;
    return track::snappedDrop(m_fileDrag->x, layout());
}

std::optional<double> TrackEditor::laneDropX() const {
    if (!m_fileDrag || !m_fileDrag->lane)
        return std::nullopt;
    return m_fileDrag->x;
}

// The segment track takes drops down to the lane's top, the ruler included; the lane takes the
// rest of the timeline's window.
std::optional<TrackEditor::FileDrag> TrackEditor::fileDragAt(QPointF at) const {
    if (!trackWindow().contains(at))
        return std::nullopt;
    return FileDrag{at.y() >= track::laneTop, contentX(at.x())};
}

void TrackEditor::setFileDrag(std::optional<FileDrag> drag) {
    if (drag == m_fileDrag)
        return;
    m_fileDrag = drag;
    if (drag)
        m_caretDrag = *drag;
    m_caretShown->moveTo(drag ? 1 : 0, Motion::fade());
    update();
}

double TrackEditor::dropCaretOpacity() const {
    return m_caretShown->value();
}

// Files are copied into the edit, never moved: the proposal is always a copy.
void TrackEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFileDrag(fileDragAt(event->position()));
}

void TrackEditor::dragMoveEvent(QDragMoveEvent* event) {
    const std::optional<FileDrag> drag = fileDragAt(event->position());
    setFileDrag(drag);
    if (!drag) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TrackEditor::dragLeaveEvent(QDragLeaveEvent* event) {
    setFileDrag(std::nullopt);
    event->accept();
}

// The caret goes before any file is read; each file lands on its own at the same place.
void TrackEditor::dropEvent(QDropEvent* event) {
    const std::optional<FileDrag> drop = fileDragAt(event->position());
    setFileDrag(std::nullopt);
    const QStringList files = localFiles(event->mimeData());
    if (!drop || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    for (const QString& file : files)
        dropFile(file, *drop);
}

// On the lane a file's sound starts where it was dropped; on the segment track the drop snaps to
// a cut, and a sound file goes to the lane at that time while a video or photo is inserted.
void TrackEditor::dropFile(const QString& path, const FileDrag& drop) {
    VideoEditing& editing = m_model.editing();
    if (drop.lane) {
        editing.addAudio(path, track::timeAt(drop.x, layout()));
        return;
    }
    const double time = track::timeAt(track::snappedDrop(drop.x, layout()), layout());
    if (GalleryScanner::isAudio(path))
        editing.addAudio(path, time);
    else
        editing.insertMedia(path, time);
}

// The caret over the track or the lane, and the lane's accent outline while a file hovers it;
// they fade in as the file comes and out, where they stood, as it goes.
void TrackEditor::paintFileDrag(QPainter& painter) {
    const double opacity = dropCaretOpacity();
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    const QColor accent = palette().color(QPalette::Highlight);
    const double left = track::edgeRoom - m_view.scroll;
    const double laneHeight = trackWindow().bottom() - track::laneTop;
    double x = 0;
    double top = 0;
    double height = 0;
    QString label;
    if (m_caretDrag.lane) {
        x = m_caretDrag.x;
        top = track::laneTop;
        height = laneHeight;
        label = tr("Add sound at ") + formatTime(track::timeAt(x, layout()));
        const QRectF lane(left, top, m_geometry.contentWidth(m_view.zoom), laneHeight);
        const double inset = laneBorder / 2;
        painter.setPen(QPen(accent, laneBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(lane.adjusted(inset, inset, -inset, -inset), laneRadius,
                                laneRadius);
    } else {
        x = track::snappedDrop(m_caretDrag.x, layout());
        top = track::trackTop;
        height = track::trackHeight;
        label = tr("Insert at ") + formatTime(track::timeAt(x, layout()));
    }
    const QRectF caret(left + x - caretWidth / 2, top - caretReach, caretWidth,
                       height + 2 * caretReach);
    QColor glow = accent;
    glow.setAlphaF(float(caretGlowAlpha));
    painter.setPen(QPen(glow, caretGlow));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(caret, caretWidth / 2, caretWidth / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(caret, caretWidth / 2, caretWidth / 2);
    CapsuleLabel::paint(painter, QPointF(left + x, top) + caretLabelOffset,
                        CapsuleLabel::font(font()), label, caretPadding, accent);
    painter.restore();
}
