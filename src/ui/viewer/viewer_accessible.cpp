/*
 * Describes the photo canvas and the status message to assistive technology. Once install() has
 * registered accessibleViewer(), Qt calls it with a class name and object, and it wraps the two
 * known widgets in their interfaces. Those keep no state of their own: names, values and actions
 * are read from or passed on to the widget at each call.
 */
#include "ui/viewer/viewer_accessible.h"

#include "ui/viewer/photo_canvas.h"
#include "ui/viewer/status_hud.h"

#include <QAccessibleWidget>
#include <QPushButton>

namespace {

// The picture alone: the error view and the spinner over it are not separate elements.
class PhotoCanvasAccessible final : public QAccessibleWidget {
public:
    explicit PhotoCanvasAccessible(PhotoCanvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::Graphic) {}

    // The four child queries must agree: with a count of 0, none may report the widgets that
    // QAccessibleWidget would otherwise list.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        // A photo that isn't liked has an empty value, so nothing is read out for it.
        if (kind == QAccessible::Value)
            return canvas()->isLiked() ? PhotoCanvas::tr("Liked") : QString();
        return QAccessibleWidget::text(kind);
    }

    // The translated titles serve as the action names themselves, so doAction() compares with the
    // same strings and localizedActionName() returns them unchanged.
    QStringList actionNames() const override { return {zoomIn(), zoomToFit()}; }

    QString localizedActionName(const QString& name) const override { return name; }

    void doAction(const QString& name) override {
        if (name == zoomIn())
            canvas()->zoomIn();
        else if (name == zoomToFit())
            canvas()->zoomToFit();
    }

private:
    static QString zoomIn() { return PhotoCanvas::tr("Zoom In"); }
    static QString zoomToFit() { return PhotoCanvas::tr("Zoom to Fit"); }
    PhotoCanvas* canvas() const { return static_cast<PhotoCanvas*>(widget()); }
};

// The message's symbol and text read as its name; its button stays a child so it can be
// reached and pressed, and pressing the message itself presses the button.
class StatusHudAccessible final : public QAccessibleWidget {
public:
    explicit StatusHudAccessible(StatusHud* hud) : QAccessibleWidget(hud, QAccessible::StatusBar) {}

    // The button is the one child reported, always at index 0; child(), indexOfChild() and
    // childAt() keep to that, and a message without an action has none.
    int childCount() const override { return button() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 && button() ? QAccessible::queryAccessibleInterface(button()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && button() && child->object() == button() ? 0 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* only = child(0);
        // Both the point and the child's rect are in screen coordinates, so they compare directly.
        return only && only->rect().contains(x, y) ? only : nullptr;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return hud()->toast().message;
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        return button() ? QStringList{pressAction()} : QStringList();
    }

    void doAction(const QString& name) override {
        // A click on the button takes the same path as the mouse, through its clicked signal to
        // StatusHud::runAction().
        if (name == pressAction() && button())
            button()->click();
    }

private:
    StatusHud* hud() const { return static_cast<StatusHud*>(widget()); }
    QPushButton* button() const { return hud()->actionButton(); }
};

QAccessibleInterface* accessibleViewer(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    // The name must equal the one in the class's meta-object, so renaming the class without this
    // string would silently bring back the default interface. The match is also what justifies the
    // static_cast.
    if (className == QLatin1String("PhotoCanvas"))
        return new PhotoCanvasAccessible(static_cast<PhotoCanvas*>(object));
    if (className == QLatin1String("StatusHud"))
        return new StatusHudAccessible(static_cast<StatusHud*>(object));
    // Null tells Qt that this factory doesn't handle the class, so it goes on looking elsewhere.
    return nullptr;
}

} // namespace

void ViewerAccessibility::install() {
    // Each StatusHud calls this, but a static local is initialized once, so the factory is
    // registered on the first call and later ones do nothing.
    static const bool installed = (QAccessible::installFactory(accessibleViewer), true);
    Q_UNUSED(installed);
}
