#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

// A mouse event of the type at the point on the widget, sent straight to it: a press, a move with
// the left button held, or the release that lets go of it.
inline void mouse(QWidget& widget, QEvent::Type type, QPointF at,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

// A move with no button held, as the pointer goes on after a release that went elsewhere.
inline void bareMove(QWidget& widget, QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}
