#include "ui/window/window_toolbar.h"

#include "core/display_names.h"
#include "core/motion.h"
#include "model/gallery_model.h"
#include "platform/share.h"
#include "platform/symbols.h"
#include "ui/window/shortcuts_popover.h"

#include <QButtonGroup>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>
#include <QVariantAnimation>

#include <ranges>

namespace {

// The like button's bounce: up to this share bigger and back.
constexpr double bounceScale = 0.25;
constexpr std::chrono::milliseconds bounceDuration{280};

QString withKeys(const QString& text, const QKeySequence& keys) {
    return QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText));
}

// Newest first: the nearest folder heads the list.
void fillHistoryMenu(QMenu& menu, const QStringList& folders,
                     const std::function<void(const QString&)>& choose) {
    menu.clear();
    for (const QString& folder : folders | std::views::reverse)
        QObject::connect(menu.addAction(DisplayNames::icon(folder), DisplayNames::name(folder)),
                         &QAction::triggered, &menu, [choose, folder] { choose(folder); });
}

} // namespace

WindowToolbar::WindowToolbar(GalleryModel& model, QWidget* parent)
    : QToolBar(tr("Toolbar"), parent), m_model(model), m_shortcuts(new ShortcutsPopover(this)),
      m_bounce(new QVariantAnimation(this)), m_shownPulse(model.likePulse()) {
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
    addButton(QStringLiteral("shortcuts"), QStringLiteral("questionmark.circle"),
              tr("Keyboard Shortcuts"));
    addSeparator();
    addItemActions();
    m_iconSize = iconSize();
    keepLikeSizeWhileBouncing();
    connect(m_bounce, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        button(QStringLiteral("like"))->setIconSize(m_iconSize * value.toDouble());
    });
    refresh();
}

QToolButton* WindowToolbar::addButton(const QString& name, const QString& symbol,
                                      const QString& text) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setAccessibleName(text);
    button->setIcon(Symbols::icon(symbol));
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

void WindowToolbar::addNavigation() {
    QToolButton* sidebar =
        addButton(QStringLiteral("sidebar"), QStringLiteral("sidebar.leading"), tr("Sidebar"));
    sidebar->setToolTip(tr("Show or hide the sidebar"));
    connect(sidebar, &QToolButton::clicked, this, &WindowToolbar::sidebarToggled);

    QToolButton* back =
        addButton(QStringLiteral("back"), QStringLiteral("chevron.backward"), tr("Back"));
    back->setToolTip(withKeys(tr("Previous folder"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)));
    back->setPopupMode(QToolButton::DelayedPopup);
    back->setMenu(new QMenu(back));
    connect(back, &QToolButton::clicked, this, [this] { m_model.goBack(); });

    QToolButton* forward =
        addButton(QStringLiteral("forward"), QStringLiteral("chevron.forward"), tr("Forward"));
    forward->setToolTip(withKeys(tr("Next folder"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight)));
    forward->setPopupMode(QToolButton::DelayedPopup);
    forward->setMenu(new QMenu(forward));
    connect(forward, &QToolButton::clicked, this, [this] { m_model.goForward(); });
}

void WindowToolbar::addViewPicker() {
    m_viewPicker = new QButtonGroup(this);
    const QString help =
        tr("Show one item, or all of them in a grid (%1, %2)")
            .arg(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1).toString(QKeySequence::NativeText),
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2).toString(QKeySequence::NativeText));
    const std::pair<ViewMode, QString> modes[] = {
        {ViewMode::single, QStringLiteral("photo")},
        {ViewMode::grid, QStringLiteral("square.grid.2x2")}};
    for (const auto& [mode, symbol] : modes) {
        const bool single = mode == ViewMode::single;
        QToolButton* segment = addButton(single ? QStringLiteral("single") : QStringLiteral("grid"),
                                         symbol, single ? tr("Single") : tr("Grid"));
        segment->setCheckable(true);
        segment->setToolTip(help);
        m_viewPicker->addButton(segment, int(mode));
    }
    m_viewPicker->setExclusive(true);
    connect(m_viewPicker, &QButtonGroup::idClicked, this,
            [this](int mode) { m_model.setViewMode(ViewMode(mode)); });
}

void WindowToolbar::addZoom() {
    QToolButton* out = addButton(QStringLiteral("zoomOut"), QStringLiteral("minus.magnifyingglass"),
                                 tr("Zoom Out"));
    out->setToolTip(withKeys(tr("Zoom out"), QKeySequence(Qt::CTRL | Qt::Key_Minus)));
    connect(out, &QToolButton::clicked, this, [this] { m_model.zoomOut(); });
    QToolButton* in =
        addButton(QStringLiteral("zoomIn"), QStringLiteral("plus.magnifyingglass"), tr("Zoom In"));
    in->setToolTip(withKeys(tr("Zoom in"), QKeySequence(Qt::CTRL | Qt::Key_Plus)));
    connect(in, &QToolButton::clicked, this, [this] { m_model.zoomIn(); });
}

void WindowToolbar::addItemActions() {
    QToolButton* shortcuts = button(QStringLiteral("shortcuts"));
    shortcuts->setToolTip(
        withKeys(tr("Keyboard shortcuts"), QKeySequence(Qt::CTRL | Qt::Key_Question)));
    connect(shortcuts, &QToolButton::clicked, this, &WindowToolbar::toggleShortcuts);

    QToolButton* like = addButton(QStringLiteral("like"), QStringLiteral("heart"), tr("Like"));
    connect(like, &QToolButton::clicked, this, [this] { m_model.toggleLike(); });
    QToolButton* trash =
        addButton(QStringLiteral("trash"), QStringLiteral("trash"), tr("Move to Trash"));
    trash->setToolTip(withKeys(tr("Move to Trash"), QKeySequence(Qt::Key_Delete)));
    connect(trash, &QToolButton::clicked, this, [this] { m_model.trash(); });

    QToolButton* share =
        addButton(QStringLiteral("share"), QStringLiteral("square.and.arrow.up"), tr("Share"));
    share->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(share);
    const auto current = [this] { return m_model.currentURL().value_or(QString()); };
    connect(menu->addAction(tr("Open With…")), &QAction::triggered, this,
            [current] { Share::openWith(current()); });
    connect(menu->addAction(tr("Copy")), &QAction::triggered, this,
            [current] { Share::copy(current()); });
    connect(menu->addAction(tr("Email")), &QAction::triggered, this,
            [current] { Share::email(current()); });
    share->setMenu(menu);

    QToolButton* info =
        addButton(QStringLiteral("info"), QStringLiteral("info.circle"), tr("Info"));
    info->setToolTip(withKeys(tr("Show info"), QKeySequence(Qt::CTRL | Qt::Key_I)));
    connect(info, &QToolButton::clicked, this, [this] { m_model.toggleInspector(); });
}

QToolButton* WindowToolbar::button(const QString& name) const {
    return findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
}

void WindowToolbar::toggleShortcuts() {
    if (m_shortcuts->isVisible())
        m_shortcuts->hide();
    else
        m_shortcuts->popUp(*button(QStringLiteral("shortcuts")));
}

void WindowToolbar::refresh() {
    refreshHistory();
    m_viewPicker->button(int(m_model.viewMode()))->setChecked(true);
    for (QAbstractButton* segment : m_viewPicker->buttons())
        segment->setEnabled(!m_model.images().isEmpty());
    button(QStringLiteral("zoomOut"))->setEnabled(m_model.canZoomOut());
    button(QStringLiteral("zoomIn"))->setEnabled(m_model.canZoomIn());
    refreshLike();
    refreshTrash();
    refreshShare();
    button(QStringLiteral("info"))->setEnabled(m_model.currentURL().has_value());
}

void WindowToolbar::refreshHistory() {
    QToolButton* back = button(QStringLiteral("back"));
    back->setEnabled(!m_model.backHistory().isEmpty());
    fillHistoryMenu(*back->menu(), m_model.backHistory(),
                    [this](const QString& folder) { m_model.goBack(folder); });
    QToolButton* forward = button(QStringLiteral("forward"));
    forward->setEnabled(!m_model.forwardHistory().isEmpty());
    fillHistoryMenu(*forward->menu(), m_model.forwardHistory(),
                    [this](const QString& folder) { m_model.goForward(folder); });
}

void WindowToolbar::refreshLike() {
    QToolButton* like = button(QStringLiteral("like"));
    const bool liked = m_model.isCurrentSelected();
    const QString text = liked ? tr("Unlike") : tr("Like");
    like->setText(text);
    like->setAccessibleName(text);
    like->setIcon(Symbols::icon(liked ? QStringLiteral("heart.fill") : QStringLiteral("heart")));
    like->setToolTip(withKeys(text, QKeySequence(Qt::Key_F)));
    like->setEnabled(m_model.canEdit());
    if (m_model.likePulse() != m_shownPulse) {
        m_shownPulse = m_model.likePulse();
        bounceLike();
    }
}

// The bounce grows the heart past its button; the button keeps the size of the largest heart, so
// the toolbar never shifts under the pointer.
void WindowToolbar::keepLikeSizeWhileBouncing() {
    QToolButton* like = button(QStringLiteral("like"));
    like->setIconSize(m_iconSize * (1.0 + bounceScale));
    const QSize largest = like->sizeHint();
    like->setIconSize(m_iconSize);
    like->setFixedSize(largest);
}

void WindowToolbar::bounceLike() {
    if (Motion::reduceMotion())
        return;
    m_bounce->stop();
    m_bounce->setDuration(int(bounceDuration.count()));
    m_bounce->setKeyValues({{0.0, 1.0}, {0.4, 1.0 + bounceScale}, {1.0, 1.0}});
    m_bounce->setEasingCurve(QEasingCurve::OutQuad);
    m_bounce->start();
}

void WindowToolbar::refreshTrash() {
    QToolButton* trash = button(QStringLiteral("trash"));
    const QString text = m_model.isMultiSelection()
                             ? tr("Move %1 Items to Trash").arg(m_model.selectedItems().size())
                             : tr("Move to Trash");
    trash->setText(text);
    trash->setAccessibleName(text);
    trash->setEnabled(m_model.canTrash());
}

void WindowToolbar::refreshShare() {
    QToolButton* share = button(QStringLiteral("share"));
    const bool current = m_model.currentURL().has_value();
    share->setEnabled(current);
    share->setToolTip(current ? tr("Share") : QString());
}
