/*
 * Paints the playback speed as a text button and opens a menu of speeds when it is clicked. A
 * chosen row writes the speed to the model and leaves the button as it is; label and check mark
 * change when follow() is called with the new values. Colour runs on its own path: tone() picks
 * one from the speed and the hover state, fadeToTone() moves m_shownColour towards it, and
 * paintEvent() draws with whatever m_shownColour holds at that moment.
 */
#include "ui/editor/speed_menu.h"

#include "core/motion.h"
#include "core/preference.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/editor/tabular_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <ranges>

namespace {

constexpr int labelWidth = 42;
constexpr double calloutScale = 12.0 / 13.0;
constexpr double secondaryAlpha = 0.55;

// A menu button whose value is the speed it shows.
class SpeedMenuAccessible final : public QAccessibleWidget {
public:
    explicit SpeedMenuAccessible(SpeedMenu* menu)
        : QAccessibleWidget(menu, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return Preference::speedLabel(static_cast<SpeedMenu*>(widget())->speed());
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks the installed factories by class name. Returning null leaves the object to the other
// factories, so the name test must come before the cast to SpeedMenu.
QAccessibleInterface* accessibleMenu(const QString& className, QObject* object) {
    if (className == QLatin1String("SpeedMenu") && object && object->isWidgetType())
        return new SpeedMenuAccessible(static_cast<SpeedMenu*>(object));
    return nullptr;
}

} // namespace

SpeedMenu::SpeedMenu(GalleryModel& model, QWidget* parent)
    : QAbstractButton(parent), m_model(model), m_menu(new QMenu(tr("Playback Speed"), this)),
      m_fade(new QVariantAnimation(this)) {
    // A static initialiser runs once, so however many buttons are built, the factory is installed
    // a single time.
    static const bool accessible = (QAccessible::installFactory(accessibleMenu), true);
    Q_UNUSED(accessible);
    QFont callout = font();
    callout.setPointSizeF(callout.pointSizeF() * calloutScale);
    callout.setWeight(QFont::Medium);
    setFont(callout);
    setToolTip(tr("Playback speed (, and .)"));
    setAccessibleName(tr("Playback Speed"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fillMenu();
    // Set directly, without a fade, so that the first paint already has a colour.
    m_shownColour = toneColour();
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& colour) {
        m_shownColour = colour.value<QColor>();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &SpeedMenu::popUp);
}

// Fastest on top: the offered speeds run from slowest to fastest.
void SpeedMenu::fillMenu() {
    m_menu->addSection(m_menu->title());
    auto* group = new QActionGroup(m_menu);
    for (const float speed : Preference::speeds | std::views::reverse) {
        QAction* row = m_menu->addAction(Preference::speedLabel(speed));
        row->setCheckable(true);
        row->setData(speed);
        group->addAction(row);
        // triggered fires when the user picks a row, not on setChecked(), so follow() can move the
        // check mark without writing the speed back to the model.
        connect(row, &QAction::triggered, this,
                [this, speed] { m_model.editing().setSpeed(speed); });
    }
}

void SpeedMenu::follow(float playing, float chosen) {
    // The section header is not checkable and is skipped. The rows carry the floats of
    // Preference::speeds themselves, so a speed from that list compares equal without a tolerance.
    for (QAction* row : m_menu->actions())
        if (row->isCheckable())
            row->setChecked(row->data().toFloat() == chosen);
    // The check marks are set before this return because the chosen speed can change while the
    // playing one stays the same.
    if (playing == m_playing)
        return;
    m_playing = playing;
    updateGeometry();
    // Between two speeds of the same colour only the text changes.
    update();
    fadeToTone();
}

SpeedMenu::Tone SpeedMenu::tone() const {
    // Speed goes before hover: at 1.5 the label stays accent-coloured with the pointer on it or
    // off it.
    if (m_playing != 1)
        return Tone::accent;
    return m_hovered ? Tone::primary : Tone::secondary;
}

QColor SpeedMenu::toneColour() const {
    switch (tone()) {
    case Tone::accent:
        return palette().color(QPalette::Highlight);
    case Tone::primary:
        return palette().color(QPalette::WindowText);
    case Tone::secondary:
        break;
    }
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(float(secondaryAlpha));
    return secondary;
}

void SpeedMenu::fadeToTone() {
    const QColor target = toneColour();
    // Nothing to do when a fade to this colour is already running or has arrived; restarting it
    // would begin its duration again.
    if (target == m_fade->endValue().value<QColor>() &&
        (m_fade->state() == QAbstractAnimation::Running || m_shownColour == target))
        return;
    m_fade->stop();
    if (!isVisible()) {
        m_shownColour = target;
        m_fade->setEndValue(target);
        update();
        return;
    }
    const Animation fade = Motion::resolved(Motion::fade());
    // Starts from the colour on screen, so a fade turned round halfway, as when the pointer leaves
    // early, goes back without a jump.
    m_fade->setStartValue(m_shownColour);
    m_fade->setEndValue(target);
    m_fade->setDuration(int(fade.duration.count()));
    m_fade->setEasingCurve(fade.easing);
    m_fade->start();
}

void SpeedMenu::popUp() {
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize SpeedMenu::sizeHint() const {
    const double text =
        TabularText::width(QFontMetricsF(font()), Preference::speedLabel(m_playing));
    // A text 30 wide still gets 42, one of 42.3 gets 43: rounding up keeps the last character from
    // being cut.
    return {std::max(labelWidth, int(std::ceil(text))), fontMetrics().height() + 4};
}

void SpeedMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_shownColour);
    TabularText::draw(painter, QRectF(rect()), Qt::AlignHCenter, Preference::speedLabel(m_playing));
}

void SpeedMenu::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    fadeToTone();
    QAbstractButton::enterEvent(event);
}

void SpeedMenu::leaveEvent(QEvent* event) {
    m_hovered = false;
    fadeToTone();
    QAbstractButton::leaveEvent(event);
}

void SpeedMenu::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // A fade still running would go on painting colours mixed from the old palette.
        m_fade->stop();
        m_shownColour = toneColour();
    }
    QAbstractButton::changeEvent(event);
}
