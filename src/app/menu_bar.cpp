/*
 * Builds the menu bar from lists of command names and keeps its actions in step with the command
 * state. build() has to come before apply(), which works on the actions and submenus made there.
 * Later changes of the store, the user's folders or the focused field's typing all go through
 * apply(). A chosen item goes to run(), which prefers a handler from m_hosts to the command's own
 * function. An application-wide filter brings the actions up to date before a key is matched.
 */
#include "app/menu_bar.h"

#include "app/text_commands.h"
#include "app/typing_focus.h"
#include "model/gallery_model.h"
#include "platform/user_folders.h"
#include "ui/commands/command_state_store.h"
#include "ui/commands/commands.h"
#include "ui/commands/go_place.h"
#include "ui/common/alert.h"
#include "ui/window/main_window.h"
#include "ui/window/settings_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>

namespace {

// In the menus' layouts an empty name is a separator.
const QString recentsSlot = QStringLiteral("@recents");
// Names starting with "@" are slots that addMenu() fills itself; they are not looked up as
// commands.
const QString placesSlot = QStringLiteral("@places");

} // namespace

MenuBar::MenuBar(GalleryModel& model, CommandStateStore& store, MainWindow& window, QObject* parent)
    : QObject(parent), m_model(model), m_store(store), m_liveStore(&store), m_window(window),
      m_typing(new TypingFocus(this)) {
    setHosts();
    build();
    // Sets the items from the store's present state, without waiting for its next published
    // snapshot.
    apply(store.state());
    connect(&store, &CommandStateStore::published, this, &MenuBar::apply);
    // The places of the Go menu are there or not as the user's folders come and go.
    connect(&UserFolders::shared(), &UserFolders::changed, this,
            [this] { apply(m_store.state()); });
    // What can be undone in a text field is not part of the store's state, so a change there
    // applies the same state again with the new typing flags.
    connect(m_typing, &TypingFocus::changed, this, [this] { apply(m_store.state()); });
    // Every key goes through a shortcut override before the shortcuts are matched.
    qApp->installEventFilter(this);
}

MenuBar::~MenuBar() = default;

bool MenuBar::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    // Flushed first because leavesKeyToMenu() compares the key with the actions' shortcuts, which
    // apply() may change.
    if (m_liveStore)
        m_liveStore->flush();
    return leavesKeyToMenu(static_cast<QKeyEvent&>(*event));
}

// Kept from the field and left unaccepted, the override lets the shortcut of the item fire.
bool MenuBar::leavesKeyToMenu(QKeyEvent& event) const {
    if (!TextCommands::focusedTextField())
        return false;
    const QKeySequence pressed(event.keyCombination());
    // Ctrl+Z in a field with nothing to undo matches "undo" and is kept from the field. With
    // typing to undo, neither pair applies, and the field gets the key as usual.
    for (const auto& [name, command] : {std::pair("undo", TextCommands::Command::undo),
                                        std::pair("redo", TextCommands::Command::redo)}) {
        if (action(name)->shortcuts().contains(pressed) &&
            !TextCommands::hasTyping(QApplication::focusWidget(), command)) {
            // Ignoring the event is not enough: returning true also stops it from reaching the
            // field, which could accept it.
            event.ignore();
            return true;
        }
    }
    return false;
}

CommandState MenuBar::withTyping(const CommandState& state) const {
    CommandState shown = state;
    shown.typingToUndo = m_typing->canUndo();
    shown.typingToRedo = m_typing->canRedo();
    return shown;
}

QList<QAction*> MenuBar::actions() const {
    return m_order;
}

void MenuBar::build() {
    addMenu(tr("&File"), {"open", recentsSlot, "importMedia", "", "rename", "showInFileManager", "",
                          "newFolder", "newFolderWithSelection", "chooseDestination",
                          "showDestination", "", "closeWindow", "quit"});
    // "undo" and "redo" must stay among the names, since leavesKeyToMenu() uses their actions
    // without a null test.
    addMenu(tr("&Edit"), {"undo", "redo", "", "cut", "copy", "paste", "duplicate", "delete",
                          "selectAll", "", "undoAllLikes", "", "settings"});
    QMenu* view = addMenu(tr("&View"), {"showAll", "showLiked", "", "viewSingle", "viewGrid", "",
                                        "zoomIn", "zoomOut", "zoomToFit", "", "filmstrip", "",
                                        "sidebar", "inspector", "", "fullScreen"});
    // An action group is exclusive by default, so checking one view mode unchecks the other. Both
    // actions must exist by now, made by the call above.
    auto* modes = new QActionGroup(view);
    modes->addAction(action("viewSingle"));
    modes->addAction(action("viewGrid"));
    // The window's own state is not in the snapshot: read it whenever the menu opens.
    connect(view, &QMenu::aboutToShow, this, &MenuBar::refreshWindowItems);
    addMenu(tr("&Go"), {"back", "forward", "enclosingFolder", "trashFolder", "", placesSlot});
    addMenu(tr("&Photo"),
            {"like", "likeAndNext", "", "previous", "next", "", "trash", "", "filter"});
    buildVideo();
    addMenu(tr("&Help"), {"help", "", "about"});
    refreshWindowItems();
}

QMenu* MenuBar::addMenu(const QString& title, const QStringList& names) {
    QMenu* menu = m_window.menuBar()->addMenu(title);
    for (const QString& name : names) {
        if (name.isEmpty()) {
            menu->addSeparator();
        } else if (name == recentsSlot) {
            // Filled from an empty state at first, so that m_shownRecents and m_shownFolder match
            // what the submenu shows and apply() rebuilds it only when the real state differs.
            m_recents = menu->addMenu(tr("Open Recent"));
            m_recents->setObjectName(QStringLiteral("openRecent"));
            buildRecents(CommandState());
        } else if (name == placesSlot) {
            // A place is a command named "place:" and its path, so run() and apply() treat it like
            // the others.
            for (const GoPlace& place : GoPlace::all())
                add(menu, "place:" + place.path);
        } else {
            add(menu, name);
        }
    }
    return menu;
}

QAction* MenuBar::add(QMenu* menu, const QString& name) {
    QAction* action = make(menu, name);
    menu->addAction(action);
    return action;
}

QAction* MenuBar::make(QObject* parent, const QString& name) {
    const Command& command = Commands::get(name);
    auto* action = new QAction(command.title(), parent);
    action->setObjectName(name);
    action->setShortcuts(command.keys);
    action->setCheckable(command.isCheckable());
    connect(action, &QAction::triggered, this, [this, name] { run(name); });
    // m_actions serves lookups by name, m_order the pass in apply(). A name should be used once: a
    // second action would replace the first in m_actions, while both stayed in m_order.
    m_actions.insert(name, action);
    m_order.append(action);
    return action;
}

void MenuBar::run(const QString& name) {
    // value() returns an empty function for a name without a host, which tests false. A command
    // with neither host nor function does nothing.
    if (const std::function<void()> host = m_hosts.value(name))
        return host();
    if (const std::function<void(GalleryModel&)>& command = Commands::get(name).run)
        command(m_model);
}

void MenuBar::apply(const CommandState& state) {
    // Rebuilding destroys and recreates the submenu's actions, so it is done only when the recent
    // folders or the open folder differ from those shown.
    if (state.recentFolders != m_shownRecents || state.folder != m_shownFolder)
        buildRecents(state);
    // While the optional is empty it differs from both true and false, so the menu gets laid out
    // even when no video is open.
    if (m_videoLaidOut != state.videoOpen)
        layoutVideo(state.videoOpen);
    const CommandState shown = withTyping(state);
    for (QAction* action : std::as_const(m_order))
        applyTo(action, shown);
}

void MenuBar::applyTo(QAction* action, const CommandState& state) {
    const Command& command = Commands::get(action->objectName());
    // The window picks the titles of its own items.
    if (command.titleIn) {
        const QString title = command.titleFor(state);
        if (action->text() != title)
            action->setText(title);
    }
    const QList<QKeySequence> keys = command.keysFor(state);
    if (action->shortcuts() != keys)
        action->setShortcuts(keys);
    action->setEnabled(command.enabledFor(state));
    // Qt flips a checkable action by itself when it is chosen; this sets the mark to what the
    // state says.
    if (command.isCheckable())
        action->setChecked(command.checkedFor(state));
}

void MenuBar::setHosts() {
    // An entry here replaces the command's own function in run(). A handler that still wants it
    // calls it directly, as undo() does when there is no typing to undo.
    m_hosts = {
        {QStringLiteral("closeWindow"), [this] { m_window.close(); }},
        {QStringLiteral("quit"), [this] { quit(); }},
        {QStringLiteral("undo"), [this] { undo(); }},
        {QStringLiteral("redo"), [this] { redo(); }},
        {QStringLiteral("delete"), [this] { deleteItem(); }},
        {QStringLiteral("selectAll"), [this] { selectAll(); }},
        {QStringLiteral("settings"), [this] { showSettings(); }},
        {QStringLiteral("sidebar"), [this] { toggleSidebar(); }},
        {QStringLiteral("fullScreen"), [this] { toggleFullScreen(); }},
        {QStringLiteral("about"), [this] { showAbout(); }},
        {QStringLiteral("cut"), [this] { cut(); }},
        {QStringLiteral("copy"), [this] { copy(); }},
        {QStringLiteral("paste"), [this] { paste(); }},
    };
}

void MenuBar::showAbout() {
    auto* box = new QMessageBox(&m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(Commands::get("about").title());
    box->setIconPixmap(QApplication::windowIcon().pixmap(64));
    box->setTextFormat(Qt::RichText);
    box->setText(
        QStringLiteral("<h3>Morvane</h3><p>%1</p>").arg(tr("Version %1").arg(MORVANE_VERSION)));
    // The credits in small type of the secondary text colour.
    const QString credits =
        tr("Go through your photos and keep the ones you like.\nLocal and offline.")
            .toHtmlEscaped();
    // The text is escaped before the line breaks are replaced; the other way round, the "<br>"
    // would be shown as text.
    box->setInformativeText(QStringLiteral("<small style=\"color: %1\">%2</small>")
                                .arg(box->palette().color(QPalette::PlaceholderText).name(),
                                     QString(credits).replace(QLatin1Char('\n'), "<br>")));
    Alert::present(*box);
}

void MenuBar::showSettings() {
    // Sized and centred only when built, so reopening the same window leaves it where the user put
    // it. adjustSize() comes before move(), which uses the final size: over a 1100 by 720 window
    // at 0,0, a 400 by 300 one goes to 549 - 199 = 350 and 359 - 149 = 210.
    if (!m_settings) {
        m_settings = new SettingsWindow(&m_window);
        m_settings->adjustSize();
        m_settings->move(m_window.geometry().center() - m_settings->rect().center());
    }
    m_settings->show();
    // show() does nothing for a window already visible, so one hidden behind others has to be
    // raised and activated too.
    m_settings->raise();
    m_settings->activateWindow();
}

// Closing the window does what quitting does (the frame is saved on close), then the event loop
// ends also when another window of the application is still open.
void MenuBar::quit() {
    // close() returns false when the window refuses to close, and the application then keeps
    // running.
    if (m_window.close())
        QCoreApplication::quit();
}
