/*
 * Builds the window's toolbar out of named commands and keeps its buttons in step with the model.
 * The constructor places the buttons, and addCommand() records their names, which refresh() later
 * walks to bring the buttons up to date from a CommandState. A click changes the model through the
 * command, not the button's look; that follows with the next refresh(). The like button also
 * bounces when the like pulse differs from the last one shown.
 */
#include "ui/window/window_toolbar.h"

#include "core/display_names.h"
#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/share.h"
#include "platform/symbols.h"
#include "ui/commands/command_state.h"
#include "ui/commands/commands.h"
#include "ui/commands/shortcut_list.h"
#include "ui/window/shortcuts_popover.h"

#include <QButtonGroup>
#include <QMenu>
#include <QToolButton>
#include <QVariantAnimation>

#include <ranges>

namespace {

// The like button's bounce: up to this share bigger and back.
constexpr double bounceScale = 0.25;
constexpr std::chrono::milliseconds bounceDuration{280};

// Newest first: the nearest folder heads the list.
void fillHistoryMenu(QMenu& menu, const QStringList& folders,
                     const std::function<void(const QString&)>& choose) {
    // clear() deletes the actions the menu owns, and their connections go with them, so refilling
    // on every refresh piles nothing up.
    menu.clear();
    // The list runs from oldest to newest: A, B, C shows as C, B, A. The handler copies the folder
    // and the callback because it outlives both arguments.
    for (const QString& folder : folders | std::views::reverse)
        QObject::connect(menu.addAction(DisplayNames::icon(folder), DisplayNames::name(folder)),
                         &QAction::triggered, &menu, [choose, folder] { choose(folder); });
}

} // namespace

// The pulse starts at the model's present value, so the first refresh() doesn't bounce for likes
// given before the toolbar existed.
WindowToolbar::WindowToolbar(GalleryModel& model, QWidget* parent)
    : QToolBar(tr("Toolbar"), parent), m_model(model), m_shortcuts(new ShortcutsPopover(this)),
      m_bounce(new QVariantAnimation(this)), m_shownPulse(model.likes().likePulse()) {
    setObjectName(QStringLiteral("toolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The history menus open on press and hold; no arrow marks them.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    addNavigation();
    addSeparator();
    addViewPicker();
    addSeparator();
    addZoom();
    addSeparator();
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    connect(addCommand(QStringLiteral("shortcuts")), &QToolButton::clicked, this,
            &WindowToolbar::toggleShortcuts);
    addSeparator();
    addItemActions();
    // Must be read before keepLikeSizeWhileBouncing() and the bounce, which both scale from it.
    m_iconSize = iconSize();
    keepLikeSizeWhileBouncing();
    // The value is a factor of the resting size, not of the current one, so the steps of a bounce
    // don't add up.
    connect(m_bounce, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        button(QStringLiteral("like"))->setIconSize(m_iconSize * value.toDouble());
    });
    // Comes last because refresh() dereferences the buttons and history menus made above.
    refresh(CommandState(model));
}

// The button's object name is the command's; a command with a model call runs it on a click.
QToolButton* WindowToolbar::addCommand(const QString& name) {
    // The click handler below keeps a reference to this command, so it has to outlive the toolbar.
    const Command& command = Commands::get(name);
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(Symbols::icon(command.symbol()));
    button->setCheckable(command.isCheckable());
    button->setAutoRaise(true);
    if (command.run)
        connect(button, &QToolButton::clicked, this, [this, &command] { command.run(m_model); });
    addWidget(button);
    m_commands.append(name);
    return button;
}

void WindowToolbar::addNavigation() {
    connect(addCommand(QStringLiteral("sidebar")), &QToolButton::clicked, this,
            &WindowToolbar::sidebarToggled);
    for (const char* name : {"back", "forward"}) {
        QToolButton* step = addCommand(QString::fromLatin1(name));
        step->setPopupMode(QToolButton::DelayedPopup);
        step->setMenu(new QMenu(step));
    }
}

// The picker's segments check themselves, one at a time; the group leaves the choice to the
// commands' runs.
void WindowToolbar::addViewPicker() {
    m_viewPicker = new QButtonGroup(this);
    m_viewPicker->addButton(addCommand(QStringLiteral("viewSingle")));
    m_viewPicker->addButton(addCommand(QStringLiteral("viewGrid")));
    // An exclusive group ignores unchecking its checked button, so in refreshCommand() the old
    // segment clears when the other one is checked.
    m_viewPicker->setExclusive(true);
}

void WindowToolbar::addZoom() {
    addCommand(QStringLiteral("zoomOut"));
    addCommand(QStringLiteral("zoomIn"));
}

void WindowToolbar::addItemActions() {
    addCommand(QStringLiteral("like"));
    addCommand(QStringLiteral("trash"));
    QToolButton* share = addCommand(QStringLiteral("share"));
    // A press opens the menu at once instead of triggering the button's own action.
    share->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(share);
    // These names don't enter m_commands, so refresh() leaves the menu entries as they are made
    // here.
    for (const char* name : {"shareOpenWith", "shareCopy", "shareEmail"}) {
        const Command& command = Commands::get(QString::fromLatin1(name));
        connect(menu->addAction(command.title()), &QAction::triggered, this,
                [this, &command] { command.run(m_model); });
    }
    share->setMenu(menu);
    addCommand(QStringLiteral("inspector"));
}

QToolButton* WindowToolbar::button(const QString& name) const {
    // Null for a name without a button. Callers here dereference the result, so they may pass only
    // names that went through addCommand().
    return findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
}

void WindowToolbar::toggleShortcuts() {
    if (m_shortcuts->isVisible())
        m_shortcuts->hide();
    else
        m_shortcuts->popUp(*button(QStringLiteral("shortcuts")),
                           ShortcutList::rows(CommandState(m_model)));
}

void WindowToolbar::refresh(const CommandState& state) {
    for (const QString& name : std::as_const(m_commands))
        refreshCommand(*button(name), state);
    refreshHistory(state);
    // Compares for difference, not by how much: a pulse going from 3 to 5 between two refreshes
    // gives one bounce.
    if (state.likePulse != m_shownPulse) {
        m_shownPulse = state.likePulse;
        bounceLike();
    }
}

void WindowToolbar::refreshCommand(QToolButton& button, const CommandState& state) {
    const Command& command = Commands::get(button.objectName());
    const QString label = command.labelFor(state);
    button.setText(label);
    button.setAccessibleName(label);
    // Commands without symbolIn keep the icon that addCommand() gave them.
    if (command.symbolIn)
        button.setIcon(Symbols::icon(command.symbolFor(state)));
    button.setToolTip(Commands::toolTip(command, state));
    button.setEnabled(command.enabledFor(state));
    // setChecked() emits toggled but not clicked, so syncing the state here doesn't run the
    // command. It also overrides the check mark that a click flipped by itself.
    if (command.isCheckable())
        button.setChecked(command.checkedFor(state));
}

void WindowToolbar::refreshHistory(const CommandState& state) {
    fillHistoryMenu(*button(QStringLiteral("back"))->menu(), state.backHistory,
                    [this](const QString& folder) { m_model.browsing().goBack(folder); });
    fillHistoryMenu(*button(QStringLiteral("forward"))->menu(), state.forwardHistory,
                    [this](const QString& folder) { m_model.browsing().goForward(folder); });
}

// The bounce grows the heart past its button; the button keeps the size of the largest heart, so
// the toolbar never shifts under the pointer.
void WindowToolbar::keepLikeSizeWhileBouncing() {
    // Measures the button with the heart at its peak, then restores the resting size: a 24 pixel
    // icon is measured at 30. A larger bounceScale widens the button with it.
    QToolButton* like = button(QStringLiteral("like"));
    like->setIconSize(m_iconSize * (1.0 + bounceScale));
    const QSize largest = like->sizeHint();
    like->setIconSize(m_iconSize);
    like->setFixedSize(largest);
}

void WindowToolbar::bounceLike() {
    // refresh() has already stored the pulse, so a bounce skipped here isn't made up for later.
    if (Motion::reduceMotion())
        return;
    // start() does nothing on a running animation; stopping first lets a second like restart the
    // bounce from the beginning.
    m_bounce->stop();
    m_bounce->setDuration(int(bounceDuration.count()));
    // The heart goes from 1.0 to 1.25 and ends on exactly 1.0, its resting size. The easing runs
    // ahead of the clock, so the peak at 0.4 comes after about 63 of the 280 milliseconds and the
    // way back takes the rest.
    m_bounce->setKeyValues({{0.0, 1.0}, {0.4, 1.0 + bounceScale}, {1.0, 1.0}});
    m_bounce->setEasingCurve(QEasingCurve::OutQuad);
    m_bounce->start();
}
