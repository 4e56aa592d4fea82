#pragma once

#include <QObject>
#include <QSizeF>

// The zoom and pan of the photo canvas. Every assignment announces itself with willChange()
// before the value is stored, also when the value is unchanged; the per-value signals follow the
// store, inside any withMotion() scope of the writer, so the canvas can animate the change.
class CanvasTransform : public QObject {
    Q_OBJECT
public:
    explicit CanvasTransform(QObject* parent = nullptr) : QObject(parent) {}

    // Magnification of the photo over its fitted size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Offset of the photo in points.
    QSizeF pan() const { return m_pan; }
    void setPan(QSizeF pan);

signals:
    void willChange();
    void zoomChanged(double zoom);
    void panChanged(QSizeF pan);

private:
    double m_zoom = 1;
    QSizeF m_pan{0, 0};
};
