#pragma once

#include "ui/editor/track_gesture.h"
#include "ui/editor/track_gestures.h"

#include <QPointF>
#include <QUuid>

#include <optional>

class QTimer;
class TrackEditor;

// The pointer work of the segment track: a click selects a block or moves the playhead, a drag of
// a block reorders it (copying it while Ctrl or Alt is held) or, pulled out of the track, sends
// it to the start or the end, and the selected block's edge handles trim it. The drag changes only
// the editor's drag state while it lasts and makes at most one model call when it ends, so a
// gesture gives at most one undo step.
class SegmentTrackGesture final : public TrackGesture {
public:
    enum class State { idle, pressed, reordering, jumping, trimming };

    // The auto-scroll timer is a child of the editor under this name.
    static constexpr const char* autoScrollName = "segmentAutoScroll";
    static constexpr int autoScrollTick = 16;

    explicit SegmentTrackGesture(TrackEditor& editor);

    State state() const { return m_state; }

    bool press(QMouseEvent& event) override;
    void move(QMouseEvent& event) override;
    void release(QMouseEvent& event) override;
    void cancel() override;
    bool contextMenu(QContextMenuEvent& event) override;
    std::optional<Qt::CursorShape> cursor(QPointF at) const override;
    std::optional<QString> toolTip(QPointF at) const override;

private:
    // Where the press went down: in content x and track y, and on which block.
    struct Press {
        QPointF at;
        std::optional<QUuid> segment;
        // The editor x, from which a trim measures its travel.
        double editorX = 0;
    };
    struct Trim {
        QUuid segment;
        bool leading = true;
        // How far the source may reach, as the segment was when the drag captured it.
        double bound = 0;
        std::optional<track::TrimStart> start;
        // The segments the start was captured from.
        QList<Segment> captured;
    };

    QPointF trackPoint(QPointF editorPoint) const;
    bool onTrack(QPointF editorPoint) const;
    void pressedMove(QPointF at, bool copy);
    void beginReorder(QPointF at);
    void reorderMove(QPointF at, bool copy);
    void endReorder();
    void drop();
    void click(double x);
    bool beginTrim(QPointF editorPoint);
    bool editChangedUnderTrim() const;
    void trimMove(double editorX);
    void endTrim(double editorX);
    void autoScroll();
    double autoScrollSpeed() const;
    void reset();

    TrackEditor& m_editor;
    QTimer* m_autoScroll;
    State m_state = State::idle;
    std::optional<Press> m_press;
    std::optional<Trim> m_trim;
    // +1 after a move to the right, −1 after one to the left, 0 before either.
    int m_heading = 0;
    std::optional<double> m_lastX;
};
