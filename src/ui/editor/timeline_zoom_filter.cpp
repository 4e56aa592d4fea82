/*
 * Sits on the application as an event filter and turns pinches and wheel turns near the timeline
 * into calls of the editor's pinch() and wheel(). Returning true ends an event's delivery; false
 * lets it go on to its receiver.
 */
#include "ui/editor/timeline_zoom_filter.h"

#include "ui/editor/track_editor.h"
#include "ui/editor/track_layout.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QWheelEvent>

// The editor is the filter's parent and so owns it.
TimelineZoomFilter::TimelineZoomFilter(TrackEditor& editor) : QObject(&editor), m_editor(editor) {}

void TimelineZoomFilter::setInstalled(bool installed) {
    if (installed == m_installed)
        return;
    m_installed = installed;
    if (installed)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TimelineZoomFilter::overTimeline(QObject* watched, QPointF globalPosition,
                                      QPointF& inEditor) const {
    // An application filter also sees events on their way to window objects that are not widgets.
    // Those are passed over, as are widgets of other windows, such as dialogs.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_editor.window())
        return false;
    inEditor = m_editor.mapFromGlobal(globalPosition);
    const QRectF window = m_editor.trackWindow();
    return window.adjusted(0, -TrackEditor::wheelReach, 0, TrackEditor::wheelReach)
        .contains(inEditor);
}

bool TimelineZoomFilter::eventFilter(QObject* watched, QEvent* event) {
    QPointF at;
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture ||
            !overTimeline(watched, gesture->globalPosition(), at))
            return false;
        m_editor.pinch(gesture->value(), at.x());
        gesture->accept();
        return true;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!overTimeline(watched, wheel->globalPosition(), at))
        return false;
    const bool precise = !wheel->pixelDelta().isNull();
    // Deltas come in the direction the desktop's natural scrolling setting chose, as every
    // scrolling view here takes them.
    const QPointF delta = precise ? QPointF(wheel->pixelDelta()) : wheel->angleDelta() / 120.0;
    if (wheel->modifiers() & Qt::ControlModifier) {
        // The axis with the larger travel counts, sign included: (-3, 1) gives -3.
        const double units = std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
        // One notch gives 0.1 and 20 pixels give 20 × 0.005 = 0.1 as well, either of which
        // multiplies the zoom by 1.1.
        m_editor.pinch(units * (precise ? pixelMagnification : lineMagnification), at.x());
        wheel->accept();
        return true;
    }
    if (!m_editor.wheel(delta, precise))
        return false;
    wheel->accept();
    return true;
}
