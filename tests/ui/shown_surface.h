#pragma once

#include "ui/editor/video_surface.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

namespace fixtures {

// A window holding the surface, shown.
struct Shown {
    QWidget window;
    explicit Shown(QWidget* content) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window.resize(320, 200);
        window.show();
    }
};

// The surface, made before it, draws the core's picture.
inline bool attached(VideoSurface& surface, int waitMs = 30000) {
    QSignalSpy spy(&surface, &VideoSurface::pictureAttached);
    return surface.hasPicture() || spy.wait(waitMs);
}

} // namespace fixtures
