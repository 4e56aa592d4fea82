#pragma once

#include "model/edit_state.h"
#include "ui/editor/track_gesture.h"

#include <QPointF>

#include <optional>

class TrackEditor;

// The pointer on the audio lane: a press on a clip selects it and a sideways drag past 3 points
// moves it, snapping; a press on a handle of the selected clip drags its fade sideways and its
// volume up and down; a press beside every clip deselects. The editor shows the proposal while
// the drag lasts, and the model is called once, on release. Right-clicks open the clip's menu or
// the lane's.
class AudioLaneGesture final : public TrackGesture {
public:
    // A drag shorter than this sideways only selects.
    static constexpr double moveThreshold = 3;
    // A handle takes presses this far around its circle.
    static constexpr double handleReach = 5 + 6;

    explicit AudioLaneGesture(TrackEditor& editor);

    bool press(QMouseEvent& event) override;
    void move(QMouseEvent& event) override;
    void release(QMouseEvent& event) override;
    void cancel() override;
    bool contextMenu(QContextMenuEvent& event) override;
    std::optional<Qt::CursorShape> cursor(QPointF at) const override;
    std::optional<QString> toolTip(QPointF at) const override;

private:
    enum class Grip { clip, fadeIn, fadeOut };
    struct Hit {
        AudioClip clip;
        Grip grip = Grip::clip;
        // Points per second of the block, for its handles.
        double scale = 1;
    };
    struct Press {
        Hit hit;
        QPointF from;
        bool moving = false;
    };

    // What became of the pressed clip since the drag last looked.
    enum class Stored { same, changed, gone };

    bool inLane(QPointF at) const;
    std::optional<Hit> hitAt(QPointF at) const;
    Stored recapture();
    void follow(QPointF at);
    void dragClip(Press& press, QPointF delta);
    void dragHandle(const Press& press, QPointF delta);
    void finish();

    TrackEditor& m_editor;
    std::optional<Press> m_press;
};
