#pragma once

#include "core/decoded_photo.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <memory>

// Photos and pointer input for the viewer's widget tests; events go straight to the widget, so
// nothing depends on the window system or on timing.
namespace viewer {

inline std::shared_ptr<const DecodedPhoto> photo(int width, int height, QColor color = Qt::gray) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return std::make_shared<DecodedPhoto>(DecodedPhoto{image, width, height, {}});
}

inline void mouse(QWidget* widget, QEvent::Type type, QPointF at,
                  Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at from, moves to each point in turn, and releases at the last one unless told to hold.
inline void drag(QWidget* widget, QPointF from, const QList<QPointF>& moves, bool release = true) {
    mouse(widget, QEvent::MouseButtonPress, from);
    for (QPointF at : moves)
        mouse(widget, QEvent::MouseMove, at);
    if (release)
        mouse(widget, QEvent::MouseButtonRelease, moves.isEmpty() ? from : moves.last(),
              Qt::NoButton);
}

} // namespace viewer
