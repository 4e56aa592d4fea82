#pragma once

#include "media/mpv_client.h"

#include <QColor>
#include <QOpenGLWidget>
#include <QTimer>

#include <memory>

class MpvPicture;

// The open video's picture: mpv draws it through its render API into this OpenGL widget, so the
// controls laid over it are composited like any other widget. It shows whatever the core plays,
// fitted to its size with bars of the background colour; without a picture (before the core is
// there, or with no usable OpenGL) it is the background colour alone.
//
// Made once and kept: a widget that moves to another top-level window gets a new OpenGL context
// and mpv loses the picture, so full screen makes its window full screen and never moves it. The
// picture is freed, with the context current, before the context goes away.
class VideoSurface final : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit VideoSurface(MpvClient::Sound sound = MpvClient::Sound::system,
                          QWidget* parent = nullptr);
    ~VideoSurface() override;

    void setBackground(const QColor& colour);
    // mpv draws into it.
    bool hasPicture() const { return m_picture != nullptr; }
    // New frames drawn since it was made.
    int framesDrawn() const;

signals:
    // mpv draws into it from now on.
    void pictureAttached();
    // A new frame was drawn.
    void frameDrawn();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void attach();
    void frameDue();
    void drawUnpainted();
    void drawPicture();
    void release();
    void stopWanting();

    MpvClient::Sound m_sound;
    QColor m_background;
    std::shared_ptr<MpvClient> m_client;
    std::unique_ptr<MpvPicture> m_picture;
    bool m_asked = false;
    bool m_wanting = true;
    // A frame mpv has asked to draw and no paint has drawn yet.
    bool m_unpainted = false;
    QTimer m_paintLate;
    int m_framesBefore = 0;
};
