/*
 * Lays out a toast as a row of icon, message and, if it has an action, a divider and button. The
 * constructor builds the row once from its own copy of the toast; a click on the button goes to
 * runAction(), which passes the action's kind on to the matching part of the model or platform.
 * The widget is larger than the visible panel by a margin on each side, which layout, maximum
 * width and painting must all count in.
 */
#include "ui/viewer/status_hud.h"

#include "core/display_names.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/reveal.h"
#include "platform/symbols.h"
#include "ui/commands/commands.h"
#include "ui/common/divider_line.h"
#include "ui/common/elided_label.h"
#include "ui/common/hud_background.h"
#include "ui/viewer/viewer_accessible.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int spacing = 12;
constexpr int paddingX = 14;
constexpr int paddingY = 8;
constexpr int dividerHeight = 14;
constexpr int iconSize = 16;
constexpr int margin = HudBackground::shadowMargin;

QFont calloutFont(const QFont& base, QFont::Weight weight) {
    QFont font = base;
    font.setWeight(weight);
    return font;
}

} // namespace

StatusHud::StatusHud(GalleryModel& model, Toast toast, QWidget* parent)
    : QWidget(parent), m_model(model), m_toast(std::move(toast)) {
    // Registers the accessible interfaces before assistive technology can ask for this widget's.
    ViewerAccessibility::install();
    setAttribute(Qt::WA_TranslucentBackground);
    // Set before addAction(), which derives the button's heavier font from this one.
    setFont(calloutFont(font(), QFont::Medium));
    // The limit is for the visible panel, so the margin is added on both sides.
    setMaximumWidth(maxWidth + 2 * margin);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(spacing);
    row->setContentsMargins(margin + paddingX, margin + paddingY, margin + paddingX,
                            margin + paddingY);
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbols::icon(m_toast.systemImage).pixmap(iconSize, iconSize));
    row->addWidget(icon);
    // The stretch gives the message all the width that the icon and button leave.
    row->addWidget(new ElidedLabel(m_toast.message, this), 1);
    if (m_toast.action)
        addAction(row);
    // The full message, even where the label has to cut it.
    setAccessibleName(m_toast.message);
}

QString StatusHud::actionTitle(Toast::Action::Kind kind) {
    switch (kind) {
    case Toast::Action::Kind::relocate:
        return tr("Change Location…");
    case Toast::Action::Kind::useAsDestination:
        return tr("Use as Destination");
    case Toast::Action::Kind::reveal:
        return tr("Show in File Manager");
    case Toast::Action::Kind::showTrash:
        // Leaves the switch for the return below, so the function returns a title on every path
        // without a default case that would hide a newly added kind from compiler warnings.
        break;
    }
    return tr("Show Trash");
}

void StatusHud::addAction(QHBoxLayout* row) {
    QFrame* divider = dividerLine(Qt::Vertical, this);
    divider->setFixedHeight(dividerHeight);
    row->addWidget(divider);
    m_button = new QPushButton(actionTitle(m_toast.action->kind), this);
    m_button->setFlat(true);
    m_button->setFont(calloutFont(font(), QFont::DemiBold));
    // A flat button has no frame at rest, so the highlight colour sets it apart from the message.
    QPalette palette = m_button->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Highlight));
    m_button->setPalette(palette);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, &StatusHud::runAction);
    row->addWidget(m_button);
}

void StatusHud::runAction() {
    // There is an action here: the button that leads to this slot is created in addAction(), which
    // the constructor calls for a toast with one.
    const Toast::Action action = *m_toast.action;
    switch (action.kind) {
    case Toast::Action::Kind::relocate:
        m_model.likes().relocateLike(action.url);
        break;
    case Toast::Action::Kind::useAsDestination:
        m_model.view().notify(tr("Likes will now go to %1").arg(DisplayNames::name(action.url)),
                              QStringLiteral("folder"), false, std::nullopt);
        m_model.likes().useAsDestination(action.url);
        break;
    case Toast::Action::Kind::reveal:
        Reveal::showItems({action.url});
        break;
    case Toast::Action::Kind::showTrash:
        Commands::get("trashFolder").run(m_model);
        break;
    }
}

void StatusHud::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Insets the panel by the same margin that the layout adds outside its padding, so the content
    // stays centred on it.
    HudBackground::paint(painter, QRectF(rect()).adjusted(margin, margin, -margin, -margin), *this);
}
