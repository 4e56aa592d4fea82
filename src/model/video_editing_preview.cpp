// The music preview: one file at a time on a player of its own.
#include "model/video_editing.h"

void VideoEditing::togglePreview(const QString& url) {
    const bool wasPlaying = m_previewingAudio == url;
    stopPreview();
    if (wasPlaying)
        return;
    if (!m_preview && m_makePreview) {
        m_preview = m_makePreview();
        if (m_preview)
            connect(m_preview.get(), &MusicPreview::ended, this, &VideoEditing::stopPreview);
    }
    if (!m_preview)
        return;
    m_preview->play(url);
    setPreviewingAudio(url);
}

// Also after an error or the file's end: nothing plays then, and nothing may say so.
void VideoEditing::stopPreview() {
    if (m_preview)
        m_preview->stop();
    setPreviewingAudio(std::nullopt);
}
