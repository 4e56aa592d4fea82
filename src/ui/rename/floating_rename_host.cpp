/*
 * Follows the model's rename state through a Coalescer and keeps at most one active field, in
 * m_field. When the renamed item changes, refresh closes the old field before opening the next, so
 * one may fade out while the other fades in. The host takes the field's size and hides once the
 * last field has gone.
 */
#include "ui/rename/floating_rename_host.h"

#include "core/motion.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "platform/coalescer.h"
#include "ui/common/hud_background.h"
#include "ui/rename/floating_rename_field.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace {

constexpr int topGap = 12;

// Fades the widget from one opacity to the other and calls done at the end.
void fade(QWidget* widget, double from, double to, std::function<void()> done) {
    const Animation motion = Motion::resolved(Motion::fade());
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    // The animation belongs to the effect, and a widget deletes its effect when given another. A
    // fade begun during an earlier one therefore ends that one without its done being called.
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(motion.easing);
    animation->setDuration(int(motion.duration.count()));
    QObject::connect(animation, &QPropertyAnimation::finished, widget, std::move(done));
    animation->start();
}

} // namespace

FloatingRenameHost::FloatingRenameHost(GalleryModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_refresh(new Coalescer([this] { refresh(); }, this)) {
    setObjectName(QStringLiteral("floatingRenameHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The host is outside any layout, so it learns of the parent's new size only this way. The
    // parent must not be null.
    parent->installEventFilter(this);
    connect(&model.files().renameState(), &RenameState::willChange, m_refresh, &Coalescer::trigger);
    hide();
    refresh();
}

void FloatingRenameHost::refresh() {
    const RenameState& state = m_model.files().renameState();
    const std::optional<QString> url = state.inSidebar() ? std::nullopt : state.url();
    // The open field stays, with whatever has been typed into it, when the state changes but still
    // names the same item.
    if (m_field && url == m_field->url())
        return;
    if (m_field)
        close();
    if (url)
        open(*url);
}

void FloatingRenameHost::open(const QString& url) {
    m_field = new FloatingRenameField(url, m_model, this);
    setFixedSize(m_field->size());
    // Centring uses the host's width, so the size has to be set first.
    place();
    raise();
    show();
    m_field->show();
    // Held separately, as m_field may name another field or none when the fade ends.
    FloatingRenameField* field = m_field;
    fade(field, 0, 1, [field] { field->setGraphicsEffect(nullptr); });
}

// The leaving field fades out on its own; a new one may already sit in its place.
void FloatingRenameHost::close() {
    FloatingRenameField* leaving = m_field;
    // Cleared before the fade, so that open can put a new field here while this one is leaving.
    m_field = nullptr;
    leaving->setEnabled(false);
    fade(leaving, 1, 0, [this, leaving] {
        leaving->deleteLater();
        // A field opened during the fade keeps the host visible.
        if (!m_field)
            hide();
    });
}

void FloatingRenameHost::place() {
    const QWidget* parent = parentWidget();
    // In a parent 1000 wide, a host 400 wide starts at 300. The shadow margin is taken off the top
    // so that the capsule itself, not its shadow, sits 12 below the edge.
    move((parent->width() - width()) / 2, topGap - HudBackground::shadowMargin);
}

bool FloatingRenameHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
