#pragma once

#include <QWidget>

class GalleryModel;
class IconButton;
struct EditState;

// The two sound switches at the track editor's right edge, outside its clipped window: the
// video's own sound, level with the segment track, and the audio lane's, level with its first
// row. It keeps to its parent's right edge as the parent is resized.
class MuteColumn final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 32;
    static constexpr int buttonSide = 26;
    static constexpr int symbolSize = 12;

    MuteColumn(GalleryModel& model, QWidget* parent);

    // Shows the sound flags and whether the lane has clips.
    void follow(const EditState& edit);
    IconButton* videoSound() const { return m_videoSound; }
    IconButton* audioTrack() const { return m_audioTrack; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    IconButton* m_videoSound;
    IconButton* m_audioTrack;
};
