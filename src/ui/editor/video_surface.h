#pragma once

#include "media/mpv_client.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

class MpvFrames;

// The open video's picture: mpv draws it off screen (MpvFrames) and this widget paints the images,
// so the controls laid over it are composited like any other widget and the window stays the one
// the photos showed in. It shows whatever the core plays, fitted to its size with bars of the
// background colour; without a picture (before the core is there, or with no usable OpenGL) it is
// the background colour alone. mpv starts when it is first shown.
class VideoSurface final : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(MpvClient::Sound sound = MpvClient::Sound::system,
                          QWidget* parent = nullptr);
    ~VideoSurface() override;

    void setBackground(const QColor& colour);
    // mpv draws into it.
    bool hasPicture() const { return m_attached; }
    // New frames drawn since it was made.
    int framesDrawn() const;

signals:
    // mpv draws into it from now on.
    void pictureAttached();
    // A new frame was drawn.
    void frameDrawn();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startCore();
    void attach(std::shared_ptr<MpvClient> client);
    void attached(bool drawing);
    void takeImage();
    QSize pixelSize() const;
    void stopWanting();

    MpvClient::Sound m_sound;
    QColor m_background;
    std::unique_ptr<MpvFrames> m_frames;
    QImage m_image;
    bool m_asked = false;
    bool m_attached = false;
    bool m_wanting = true;
    int m_framesShown = 0;
};
