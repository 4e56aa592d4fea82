/*
 * Stores a new zoom or pan through publish(), then emits that value's own signal.
 */
#include "core/canvas_transform.h"

#include "platform/published.h"

void CanvasTransform::setZoom(double zoom) {
    publish(this, m_zoom, zoom);
    emit zoomChanged(zoom);
}

void CanvasTransform::setPan(QSizeF pan) {
    publish(this, m_pan, pan);
    emit panChanged(pan);
}
