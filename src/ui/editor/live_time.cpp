/*
 * Writes the content for the playhead into the label, once when built and then through a coalescer
 * as the playhead moves, leaving an unchanged text alone.
 */
#include "ui/editor/live_time.h"

#include "video/video_controller.h"

LiveTime::LiveTime(VideoController& video, Content content, int minimumWidth,
                   Qt::Alignment alignment, QWidget* parent)
    : TimeLabel(minimumWidth, alignment, parent), m_video(video), m_content(std::move(content)) {
    connect(&video, &OpenVideo::playheadMoved, &m_refresh, &Coalescer::trigger);
    refresh();
}

void LiveTime::refresh() {
    const QString now = m_content(m_video.playhead());
    if (now == text())
        return;
    setText(now);
}
