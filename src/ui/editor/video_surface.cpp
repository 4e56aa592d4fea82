#include "ui/editor/video_surface.h"

#include "media/mpv_picture.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QThreadPool>

VideoSurface::VideoSurface(MpvClient::Sound sound, QWidget* parent)
    : QOpenGLWidget(parent), m_sound(sound), m_background(Qt::black) {
    setAccessibleName(tr("Video"));
    MpvClient::wantPicture(m_sound, true);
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
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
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
    const QSize pixels = size() * devicePixelRatioF();
    if (!m_picture) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(m_background.redF(), m_background.greenF(), m_background.blueF(), 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const int before = m_picture->framesDrawn();
    m_picture->render(defaultFramebufferObject(), pixels);
    if (m_picture->framesDrawn() != before)
        emit frameDrawn();
}
