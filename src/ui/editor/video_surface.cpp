#include "ui/editor/video_surface.h"

#include "media/mpv_picture.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QThreadPool>

namespace {

// Longer than a frame at any rate mpv plays: a paint that has not come by then is late.
constexpr std::chrono::milliseconds paintLateAfter{40};

} // namespace

VideoSurface::VideoSurface(MpvClient::Sound sound, QWidget* parent)
    : QOpenGLWidget(parent), m_sound(sound), m_background(Qt::black) {
    setAccessibleName(tr("Video"));
    MpvClient::wantPicture(m_sound, true);
    m_paintLate.setSingleShot(true);
    m_paintLate.setInterval(paintLateAfter);
    connect(&m_paintLate, &QTimer::timeout, this, &VideoSurface::drawUnpainted);
}

// A widget that can't draw stops holding loads up.
void VideoSurface::stopWanting() {
    if (!m_wanting)
        return;
    m_wanting = false;
    MpvClient::wantPicture(m_sound, false);
}

// The base class destroys the context after this part of the widget is gone.
VideoSurface::~VideoSurface() {
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    release();
    stopWanting();
}

void VideoSurface::setBackground(const QColor& colour) {
    if (colour == m_background)
        return;
    m_background = colour;
    if (m_picture)
        m_picture->setBackground(colour);
    update();
}

int VideoSurface::framesDrawn() const {
    return m_framesBefore + (m_picture ? m_picture->framesDrawn() : 0);
}

void VideoSurface::initializeGL() {
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &VideoSurface::release,
            Qt::DirectConnection);
    if (m_client) {
        attach();
        return;
    }
    if (m_asked)
        return;
    m_asked = true;
    // Making the core blocks while mpv starts: on a worker.
    QPointer<VideoSurface> self(this);
    QThreadPool::globalInstance()->start([self, sound = m_sound] {
        auto client = MpvClient::make(sound);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, client] {
                if (!self)
                    return;
                self->m_client = client;
                self->attach();
            },
            Qt::QueuedConnection);
    });
}

void VideoSurface::attach() {
    if (!m_client)
        stopWanting();
    if (m_picture || !m_client || !context())
        return;
    makeCurrent();
    m_picture = MpvPicture::make(m_client, [this] {
        // On one of mpv's threads; the picture takes this back before this widget goes.
        QMetaObject::invokeMethod(this, &VideoSurface::frameDue, Qt::QueuedConnection);
    });
    if (m_picture)
        m_picture->setBackground(m_background);
    doneCurrent();
    if (!m_picture) {
        stopWanting();
    } else {
        MpvClient::setPictureAttached(m_sound, true);
        emit pictureAttached();
    }
    update();
}

void VideoSurface::frameDue() {
    update();
    m_unpainted = true;
    if (!m_paintLate.isActive())
        m_paintLate.start();
}

// mpv's playback waits until each frame is drawn. A window that composes late or not at all
// (hidden, busy, being made anew) would stall it, so the frame is drawn into the widget's own
// buffer here and shown with the next paint.
void VideoSurface::drawUnpainted() {
    if (!m_unpainted || !m_picture || !context())
        return;
    makeCurrent();
    drawPicture();
    doneCurrent();
}

void VideoSurface::drawPicture() {
    m_unpainted = false;
    const int before = m_picture->framesDrawn();
    m_picture->render(defaultFramebufferObject(), size() * devicePixelRatioF());
    if (m_picture->framesDrawn() != before)
        emit frameDrawn();
}

void VideoSurface::release() {
    if (!m_picture)
        return;
    m_framesBefore += m_picture->framesDrawn();
    MpvClient::setPictureAttached(m_sound, false);
    // The context may be going away; mpv's objects in it must go first, with it current.
    makeCurrent();
    m_picture.reset();
    doneCurrent();
}

void VideoSurface::paintGL() {
    if (!m_picture) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(m_background.redF(), m_background.greenF(), m_background.blueF(), 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    drawPicture();
}
