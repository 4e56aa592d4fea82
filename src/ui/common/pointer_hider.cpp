#include "ui/common/pointer_hider.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

#include <optional>

namespace {

// Made on a widget's first hiding and kept with it. While the pointer is hidden it watches the
// whole application for the movement that brings it back: a move over a child or over the window
// reaches the widget's own handlers only when they track the mouse.
class Hider final : public QObject {
public:
    explicit Hider(QWidget* widget) : QObject(widget), m_widget(widget) {}

    bool isHiding() const { return m_hiding; }

    void hide() {
        if (m_hiding)
            return;
        m_hiding = true;
        m_own = m_widget->testAttribute(Qt::WA_SetCursor) ? std::optional(m_widget->cursor())
                                                          : std::nullopt;
        m_widget->setCursor(Qt::BlankCursor);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseMove ||
            (watched == m_widget && (type == QEvent::Leave || type == QEvent::Hide)))
            restore();
        return false;
    }

private:
    void restore() {
        m_hiding = false;
        qApp->removeEventFilter(this);
        if (m_own)
            m_widget->setCursor(*m_own);
        else
            m_widget->unsetCursor();
    }

    QWidget* m_widget;
    bool m_hiding = false;
    std::optional<QCursor> m_own;
};

Hider* hiderOf(const QWidget* widget) {
    for (QObject* child : widget->children())
        if (auto* hider = dynamic_cast<Hider*>(child))
            return hider;
    return nullptr;
}

} // namespace

namespace PointerHider {

void hideUntilMoved(QWidget* widget) {
    Hider* hider = hiderOf(widget);
    (hider ? hider : new Hider(widget))->hide();
}

bool isHidden(const QWidget* widget) {
    const Hider* hider = hiderOf(widget);
    return hider && hider->isHiding();
}

} // namespace PointerHider
