#pragma once

#include "ui/editor/track_gesture.h"

#include <QUuid>

#include <optional>

class GalleryModel;
class QMenu;
class QWidget;
class TrackEditor;
class VideoController;
struct Segment;

// The context menu of a segment block: splitting, duplicating, copying, moving to either end,
// the video's sound, saving the segment as a clip, deleting. It takes right-clicks on a block
// and nothing else.
class SegmentMenu final : public TrackGesture {
public:
    explicit SegmentMenu(TrackEditor& editor) : m_editor(editor) {}

    // The menu for the segment as it is now; each entry calls the model with that segment.
    static QMenu* build(GalleryModel& model, const VideoController& video, const Segment& segment,
                        QWidget* parent);

    bool press(QMouseEvent&) override { return false; }
    void move(QMouseEvent&) override {}
    void release(QMouseEvent&) override {}
    void cancel() override {}
    bool contextMenu(QContextMenuEvent& event) override;
    std::optional<Qt::CursorShape> cursor(QPointF) const override { return std::nullopt; }
    std::optional<QString> toolTip(QPointF) const override { return std::nullopt; }

private:
    TrackEditor& m_editor;
};
