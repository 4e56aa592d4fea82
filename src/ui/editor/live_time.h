#pragma once

#include "platform/coalescer.h"
#include "ui/editor/time_label.h"

#include <functional>

class VideoController;

// A time text that follows the playhead: the one part of the editor's bars that redraws while
// the video plays, at most once per turn of the event loop, so the bar around it stays put.
class LiveTime final : public TimeLabel {
    Q_OBJECT
public:
    using Content = std::function<QString(double seconds)>;

    LiveTime(VideoController& video, Content content, int minimumWidth, Qt::Alignment alignment,
             QWidget* parent = nullptr);

    // Shows the content at the playhead now; for a content that reads more than the playhead,
    // its owner calls this when that changes.
    void refresh();

private:
    VideoController& m_video;
    Content m_content;
    Coalescer m_refresh{[this] { refresh(); }};
};
