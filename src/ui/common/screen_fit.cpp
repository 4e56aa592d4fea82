#include "ui/common/screen_fit.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The window a dialog belongs to, on whose screen it opens.
const QWidget& owner(const QWidget& window) {
    const QWidget* parent = window.parentWidget();
    return parent ? *parent->window() : window;
}

// A desktop frames a window only once it shows, and frames the windows of one program alike.
QMargins desktopFrame(const QWidget& window) {
    for (const QWidget* framed : {&window, &owner(window)}) {
        const QWindow* handle = framed->windowHandle();
        if (handle && !handle->frameMargins().isNull())
            return handle->frameMargins();
    }
    return {};
}

} // namespace

namespace ScreenFit {

QSize room(const QWidget& window) {
    const QScreen* screen = owner(window).screen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins frame = desktopFrame(window);
    return screen->availableGeometry().size() -
           QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void limit(QWidget& window) {
    const QSize most = room(window);
    // The layout sets the window's minimum once it is activated; only one beyond the room is
    // lowered, so that the layout keeps its own below it.
    if (QLayout* layout = window.layout())
        layout->activate();
    const QSize least = window.minimumSize();
    if (least.width() > most.width() || least.height() > most.height())
        window.setMinimumSize(least.boundedTo(most));
    window.setMaximumSize(window.maximumSize().boundedTo(most));
}

} // namespace ScreenFit
