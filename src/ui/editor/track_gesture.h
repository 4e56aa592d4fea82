#pragma once

#include <QPointF>
#include <QString>

#include <optional>

class QContextMenuEvent;
class QMouseEvent;

// One kind of pointer work on the track editor, such as the segment track's or the audio lane's.
// The editor offers a press to each in turn; the one that takes it gets that press's moves and
// its release, so a gesture never sees another's drag. Right-clicks and hovering are offered the
// same way. Points are in the editor's coordinates.
class TrackGesture {
public:
    virtual ~TrackGesture() = default;

    // True when the press is this gesture's; its moves and release then come here.
    virtual bool press(QMouseEvent& event) = 0;
    virtual void move(QMouseEvent& event) = 0;
    virtual void release(QMouseEvent& event) = 0;
    // The press ended without a release (the editor hid or lost the mouse): drop what it began.
    virtual void cancel() = 0;
    // True when the right-click is this gesture's; it has then shown its menu or chosen none.
    virtual bool contextMenu(QContextMenuEvent& event) = 0;
    // The pointer's shape over at while no button is down; none when at is not this gesture's.
    virtual std::optional<Qt::CursorShape> cursor(QPointF at) const = 0;
    // The help tip at at; none when at is not this gesture's.
    virtual std::optional<QString> toolTip(QPointF at) const = 0;
};
