#pragma once

#include <QObject>

class TrackEditor;

// Catches the wheel and the touchpad's pinch anywhere in the track editor's window and hands
// those over the timeline to the editor, before the widget under the pointer sees them: a wheel
// scrolls a zoomed-in timeline, a pinch (or Ctrl with the wheel) zooms about the pointer. What
// the editor does not take passes on, so the views around it scroll as usual.
class TimelineZoomFilter final : public QObject {
    Q_OBJECT
public:
    // Wheel units of Ctrl with the wheel become this much magnification each.
    static constexpr double lineMagnification = 0.1;
    static constexpr double pixelMagnification = 0.005;

    explicit TimelineZoomFilter(TrackEditor& editor);

    // Watches the application's events while installed.
    void setInstalled(bool installed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The point in the editor, when the event is for its window and over its timeline.
    bool overTimeline(QObject* watched, QPointF globalPosition, QPointF& inEditor) const;

    TrackEditor& m_editor;
    bool m_installed = false;
};
