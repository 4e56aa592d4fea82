#pragma once

#include "media/mpv_client.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>

#include <QByteArrayView>

#include <memory>
#include <optional>

class QThread;
class FrameDrawer;
struct DrawnFrames;

// The picture of an mpv core drawn off screen, on a thread of its own, and handed over as images:
// through an OpenGL context of its own and read back, or, where OpenGL is itself drawn in
// software, by mpv's software renderer straight into the images. The window showing them stays a
// plain raster window: an OpenGL widget in it would make the window's native window anew the first
// time a picture shows, taking the keyboard focus along, and would compose every paint of the
// window through OpenGL. mpv paces its playback on the drawing thread alone, so a window that
// paints late or not at all never holds it up.
class MpvFrames final : public QObject {
    Q_OBJECT
public:
    enum class Renderer { openGL, software };

    // The renderer for a machine whose OpenGL names itself so (GL_RENDERER): software for an
    // OpenGL drawn in software, where drawing through it and reading back costs more.
    static Renderer rendererFor(QByteArrayView openGLRenderer);
    // The renderer of the pictures made from now on in place of the machine's; none for the
    // machine's again.
    static void setRenderer(std::optional<Renderer> renderer);
    // The renderer of the pictures: the one set, else the machine's once a picture found it out.
    static std::optional<Renderer> renderer();

    // The thread starts at once; the picture is attached when its context is made.
    explicit MpvFrames(std::shared_ptr<MpvClient> client, QObject* parent = nullptr);
    // Frees mpv's objects in the drawing context and ends the thread, after a frame being drawn.
    ~MpvFrames() override;
    MpvFrames(const MpvFrames&) = delete;
    MpvFrames& operator=(const MpvFrames&) = delete;

    // The size of the images in pixels; the frame shown is drawn again at a new size.
    void setSize(QSize pixels);
    // The colour of the bars around a picture of another shape.
    void setBackground(const QColor& colour);
    // The newest image, fitted to the size with bars; null before the first, and while the core
    // shows no video (the background alone).
    QImage image() const;
    // New frames of the video drawn since it was made.
    int framesDrawn() const;

signals:
    // mpv draws into the images from now on (true), or never will (false: no usable OpenGL).
    void attached(bool drawing);
    // image() has changed.
    void imageReady();

private:
    friend class FrameDrawer;
    void deliver();

    std::shared_ptr<DrawnFrames> m_shared;
    QThread* m_thread;
    FrameDrawer* m_drawer;
};
