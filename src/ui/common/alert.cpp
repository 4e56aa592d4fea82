#include "ui/common/alert.h"

#include "ui/common/screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QWindow>

namespace {

// A title bar's icon and buttons (a menu, minimize, maximize, close), each about three lines of
// the title wide with the room around it.
constexpr int titleBarButtons = 4;
constexpr int linesPerButton = 3;
// Set on a dialog once it keeps its activation, so that an alert shown again is not wired twice.
constexpr const char* keepsActivation = "morvaneKeepsActivation";

// A message box makes itself as wide as its layout needs, and its row of buttons spans it.
void widenMessageBox(QMessageBox& box, int width) {
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (!buttons || !box.layout())
        return;
    const QMargins margins = box.layout()->contentsMargins();
    buttons->setMinimumWidth(width - margins.left() - margins.right());
}

void fitTitle(QDialog& dialog) {
    const int width = Alert::titleWidth(dialog);
    if (auto* box = qobject_cast<QMessageBox*>(&dialog))
        widenMessageBox(*box, width);
    else
        dialog.setMinimumWidth(std::max(dialog.minimumWidth(), width));
}

// A click in the window behind the alert makes the toolkit activate that window, blocked as it
// is: the keys would go where nothing takes them. The alert on top takes the activation back.
void keepActivation(QDialog& dialog) {
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &dialog, [&dialog](QWindow* to) {
        if (to && to != dialog.windowHandle() && to->type() != Qt::Popup &&
            QApplication::activeModalWidget() == &dialog)
            dialog.activateWindow();
    });
}

} // namespace

namespace Alert {

int titleWidth(const QWidget& window) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(window.windowTitle()) +
           titleBarButtons * linesPerButton * metrics.height();
}

void present(QDialog& dialog) {
    const QWidget* modal = QApplication::activeModalWidget();
    dialog.setWindowModality(modal && modal != &dialog ? Qt::ApplicationModal : Qt::WindowModal);
    fitTitle(dialog);
    ScreenFit::limit(dialog);
    if (!dialog.property(keepsActivation).toBool()) {
        dialog.setProperty(keepsActivation, true);
        keepActivation(dialog);
    }
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace Alert
