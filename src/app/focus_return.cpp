#include "app/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A dialog or a window of its own that belongs to another; menus and tips never had the keys.
bool ownedWindow(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && widget.parentWidget() && type != Qt::Popup && type != Qt::ToolTip;
}

} // namespace

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        const auto& widget = static_cast<const QWidget&>(*watched);
        if (ownedWindow(widget))
            giveBack(widget.parentWidget()->window());
    }
    return false;
}

// Once the hide is through: another dialog coming up in its place, or a window the user chose
// meanwhile, keeps the keys.
void FocusReturn::giveBack(QWidget* owner) {
    QTimer::singleShot(0, owner, [owner = QPointer(owner)] {
        const QWindow* focus = QGuiApplication::focusWindow();
        const QWidget* modal = QApplication::activeModalWidget();
        if (!owner || !owner->isVisible() || (modal && modal != owner) ||
            (focus && focus->isVisible()))
            return;
        owner->activateWindow();
    });
}
