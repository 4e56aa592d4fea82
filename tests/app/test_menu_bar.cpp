/*
 * Launches the application, triggers menu actions by name and compares the outcome in the model,
 * on disk and in the widgets. choose waits for an action and triggers it, settled waits until the
 * change engine has run dry, and compareSurfaces and helpMenuSection hold the menus, the toolbar
 * and the help sheet against Commands::all(). State that the menus draw from the model can lag
 * behind it, so tests wait after a model change before they read a title or an enabled state,
 * unless the lag is what they test.
 */
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/view_state.h"
#include "shell_fixtures.h"

#include "app/help_presenter.h"
#include "app/key_table.h"
#include "app/menu_bar.h"
#include "core/motion.h"
#include "core/preference.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "ui/commands/command_state_store.h"
#include "ui/commands/commands.h"
#include "ui/common/item_menu.h"
#include "ui/common/viewer_background.h"
#include "ui/window/content_frame.h"
#include "ui/window/window_toolbar.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

using shell::Launched;

// The real menu bar of the launched application on the offscreen platform: what each action
// does to the model and the disk, the titles and enabled states it follows, and the help and
// settings windows it opens.
namespace {

// Gives null for an unknown name and logs it. choose checks for that; callers that read the result
// directly count on the name being right.
QAction* action(Launched& app, const QString& name) {
    QAction* found = app.delegate->menus().action(name);
    if (!found)
        qWarning() << "no action" << name;
    return found;
}

// Triggers the action once the menus show it enabled.
[[nodiscard]] bool choose(Launched& app, const QString& name) {
    QAction* item = action(app, name);
    // QAction::trigger does nothing on a disabled action, so triggering too early would pass
    // unnoticed. qWaitFor gives up after its default five seconds, and the false result then fails
    // the caller's QVERIFY.
    if (!item || !QTest::qWaitFor([&] { return item->isEnabled(); }))
        return false;
    item->trigger();
    return true;
}

// Both have to hold at the same moment: no step left in the engine and no save running. The limit
// is ten seconds, twice the default, as the steps work on real files.
[[nodiscard]] bool settled(GalleryModel& model) {
    return QTest::qWaitFor(
        [&] { return model.changes().engine().pendingSteps() == 0 && !model.changes().isSaving(); },
        10000);
}

// The copy is looked for in a Liked folder beside the photo: /trip/a.jpg gives /trip/Liked/a.jpg.
QString likedCopy(const QString& photo) {
    return paths::parent(photo) + "/Liked/" + paths::lastComponent(photo);
}

// Lists plain files only, and gives an empty list while the folder does not exist.
// likeAndTrashRunOnDisk waits for exactly three names, so it needs a trash that holds none before.
QStringList trashed() {
    return QDir(Trash::homeTrash() + "/files").entryList(QDir::Files);
}

// Shortcuts that two enabled actions hold: Qt fires neither of them.
QStringList clashes(const MenuBar& menus) {
    QHash<QKeySequence, QString> owners;
    QStringList found;
    for (QAction* item : menus.actions()) {
        // Two actions may hold the same key as long as no state enables both, so a disabled one
        // does not count.
        if (!item->isEnabled())
            continue;
        for (const QKeySequence& keys : item->shortcuts()) {
            if (owners.contains(keys))
                found.append(keys.toString() + ": " + owners.value(keys) + ", " +
                             item->objectName());
            // The later owner replaces the earlier one: with three holders of a key, the second is
            // reported against the first and the third against the second.
            owners.insert(keys, item->objectName());
        }
    }
    return found;
}

// Every key the key table takes in some state, by its shown name.
QSet<QString> keyTableKeys() {
    // Six states at their defaults. The first stays that way and each of the others sets a field
    // or two, because a key passed on in one state may be taken in another.
    QList<KeyTable::KeyState> states(6);
    states[1].commands.canEdit = true;
    states[1].commands.currentURL = QStringLiteral("/a.jpg");
    states[2].commands.viewMode = ViewMode::grid;
    states[3].commands.videoOpen = states[3].canCut = true;
    states[4].commands.isMultiSelection = true;
    states[5].commands.zoomed = true;
    QSet<QString> keys;
    // From space to tilde the Qt key codes equal the printable ASCII codes, 0x20 to 0x7e, so one
    // loop asks about letters, digits and signs, all without a modifier. A key counts as soon as
    // one state takes it.
    for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) {
        for (const KeyTable::KeyState& state : states) {
            if (KeyTable::action({key, Qt::NoModifier}, state) != KeyTable::KeyAction::passOn)
                keys.insert(QKeySequence(key).toString(QKeySequence::NativeText));
        }
    }
    // These lie outside the ASCII range. They are added without asking the table, so the help has
    // to name them in any case.
    for (int key :
         {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        keys.insert(QKeySequence(key).toString(QKeySequence::NativeText));
    }
    return keys;
}

QSet<QString> shownKeys(const QWidget* sheet) {
    QSet<QString> keys;
    for (const QLabel* label : sheet->findChildren<QLabel*>()) {
        // A label can hold several keys parted by two spaces: "A  B" gives "A" and "B", while a
        // single space stays inside its part. Descriptions and headings land in the set as well,
        // which is why callers only look up keys in it and never compare the whole set.
        const QStringList parts = label->text().split(QStringLiteral("  "));
        keys.unite(QSet<QString>(parts.begin(), parts.end()));
    }
    return keys;
}

} // namespace

class TestMenuBar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startEnablesOnlyWhatNeedsNothing();
    void likeAndTrashRunOnDisk();
    void aKeyActsOnTheStateTheChangeBeforeItMade();
    void undoAndRedoFollowTheHistory();
    void viewAndFilterItems();
    void goAndOpenRecent();
    void goPlacesFollowTheirFolders();
    void noTwoEnabledActionsShareAShortcut();
    void definitionsNameEachKeyOnce();
    void everySurfaceShowsTheDefinitions();
    void textFieldTakesTheEditCommands();
    void helpListsEveryShortcut();
    void aboutShowsTheCredits();
    void settingsAreWrittenAndFollowed();
    void openingSettingsWritesNothing();
};

// Stored settings outlive an application instance. settingsAreWrittenAndFollowed leaves a viewer
// background behind, and openingSettingsWritesNothing, which runs next, demands that this key is
// not stored.
void TestMenuBar::init() {
    shell::clearSettings();
}

void TestMenuBar::startEnablesOnlyWhatNeedsNothing() {
    AppDelegate delegate;
    delegate.launch(std::nullopt);
    // With no folder to wait for, one pass of the event loop lets queued refreshes run before the
    // states are read.
    QCoreApplication::processEvents();
    MenuBar& menus = delegate.menus();
    for (const char* name : {"open", "newFolder", "trashFolder", "help", "settings", "quit"})
        QVERIFY2(menus.action(name)->isEnabled(), name);
    for (const char* name : {"back", "forward", "enclosingFolder", "rename", "showInFileManager",
                             "newFolderWithSelection", "chooseDestination", "showDestination",
                             "like", "trash", "undo", "redo", "filter", "viewGrid"})
        QVERIFY2(!menus.action(name)->isEnabled(), name);
    QCOMPARE(menus.action("newFolderWithSelection")->text(),
             QStringLiteral("New Folder with Selection (0 Items)…"));
    const QMenu* video = delegate.window().findChild<QMenu*>("videoMenu");
    // The count includes the separators. The check below skips them, since a separator is a
    // QAction too and is enabled by default.
    QCOMPARE(video->actions().size(), 20);
    QVERIFY(std::none_of(video->actions().begin(), video->actions().end(),
                         [](QAction* item) { return item->isEnabled() && !item->isSeparator(); }));
}

void TestMenuBar::likeAndTrashRunOnDisk() {
    auto app = shell::launch(4);
    QVERIFY(app);
    QTRY_COMPARE(action(*app, "like")->text(), QStringLiteral("Like"));
    QVERIFY(choose(*app, "like"));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(likedCopy(app->photos.at(0))); }));
    QTRY_COMPARE(action(*app, "like")->text(), QStringLiteral("Unlike"));
    // The copy can be on disk while the engine is still finishing, so the existence of the file is
    // not enough to start the next change on.
    QVERIFY(settled(app->model()));

    // mid(1, 3) leaves out the liked photo at index 0, which has to survive the move to the trash.
    const QStringList three = app->photos.mid(1, 3);
    app->model().browsing().setSelection(QSet<QString>(three.begin(), three.end()), three.first());
    QTRY_COMPARE(action(*app, "trash")->text(), QStringLiteral("Move 3 Items to Trash"));
    QTRY_COMPARE(action(*app, "newFolderWithSelection")->text(),
                 QStringLiteral("New Folder with Selection (3 Items)…"));
    QVERIFY(action(*app, "newFolderWithSelection")->isEnabled());
    app->model().changes().setSaving(true);
    // The wait covers both actions: once one is seen disabled, the menus have been refreshed and
    // the other can be read at once.
    QTRY_VERIFY(!action(*app, "newFolderWithSelection")->isEnabled());
    QVERIFY(!action(*app, "trash")->isEnabled());
    app->model().changes().setSaving(false);
    // The menus may still show the disabled state of the save that has just ended; choose waits
    // until trash is enabled again.
    QVERIFY(choose(*app, "trash"));
    QVERIFY(QTest::qWaitFor([&] { return trashed().size() == 3; }, 10000));
    for (const QString& photo : three)
        QVERIFY(!QFileInfo::exists(photo));
    QVERIFY(QFileInfo::exists(app->photos.at(0)));
}

// A window busy after one change gets the next key before the menus have been refreshed: the
// key still finds its action enabled by that change.
void TestMenuBar::aKeyActsOnTheStateTheChangeBeforeItMade() {
    auto app = shell::launch(3);
    QVERIFY(app);
    QAction* group = action(*app, "newFolderWithSelection");
    app->model().changes().setSaving(true);
    QTRY_VERIFY(!group->isEnabled());

    app->model().changes().setSaving(false);
    // No event has been processed since the save ended, so the action still shows the old state.
    // Waiting here, or any pass of the event loop, would refresh the menus and leave nothing to
    // test.
    QVERIFY(!group->isEnabled());
    QTest::keyClick(&app->window(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    // The prompt can only be there if the key reached the action although it was shown disabled a
    // moment before.
    QVERIFY(app->model().files().groupPrompt());
}

void TestMenuBar::undoAndRedoFollowTheHistory() {
    auto app = shell::launch(3);
    QVERIFY(app);
    const QString photo = app->photos.at(0);
    QVERIFY(choose(*app, "trash"));
    QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(photo); }));
    // The title takes its second half from the change on top of the history. The disk is checked
    // first and the title after it, as the two are updated at different times.
    QTRY_COMPARE(action(*app, "undo")->text(), QStringLiteral("Undo Move to Trash"));
    QVERIFY(choose(*app, "undo"));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(photo); }));
    QTRY_COMPARE(action(*app, "redo")->text(), QStringLiteral("Redo Move to Trash"));
    // The history held one change and that has been taken back, so only redo is left.
    QVERIFY(!action(*app, "undo")->isEnabled());
    QVERIFY(choose(*app, "redo"));
    QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(photo); }));
    // Lets the redo finish its steps before app goes out of scope.
    QVERIFY(settled(app->model()));
}

void TestMenuBar::viewAndFilterItems() {
    auto app = shell::launch(3);
    QVERIFY(app);
    GalleryModel& model = app->model();
    QVERIFY(choose(*app, "viewGrid"));
    // The model changes within the trigger and is read at once; the check mark follows with the
    // next refresh, hence the wait below.
    QCOMPARE(model.view().viewMode(), ViewMode::grid);
    QTRY_VERIFY(action(*app, "viewGrid")->isChecked());
    QVERIFY(!action(*app, "viewSingle")->isChecked());

    // Back to one photo at a time, so that like acts on the current photo, the first one.
    QVERIFY(choose(*app, "viewSingle"));
    QVERIFY(choose(*app, "like"));
    QVERIFY(settled(model));
    QTRY_COMPARE(action(*app, "filter")->text(), QStringLiteral("Show Only Liked"));
    QVERIFY(choose(*app, "filter"));
    QVERIFY(model.browsing().onlySelected());
    // The liked photo is listed under its own path, not under that of its copy in the Liked
    // folder.
    QCOMPARE(model.browsing().visibleImages(), QStringList{app->photos.at(0)});
    QTRY_COMPARE(action(*app, "filter")->text(), QStringLiteral("Show All"));
    QVERIFY(choose(*app, "filter"));
    QVERIFY(!model.browsing().onlySelected());

    // The window's own items read the window.
    QCOMPARE(action(*app, "sidebar")->text(), QStringLiteral("Hide Sidebar"));
    QVERIFY(choose(*app, "sidebar"));
    QVERIFY(app->window().sidebarPane()->isHidden());
    QCOMPARE(action(*app, "sidebar")->text(), QStringLiteral("Show Sidebar"));
    QVERIFY(choose(*app, "fullScreen"));
    QVERIFY(app->window().isFullScreen());
    QCOMPARE(action(*app, "fullScreen")->text(), QStringLiteral("Leave Full Screen"));
}

void TestMenuBar::goAndOpenRecent() {
    auto app = shell::launch(2);
    QVERIFY(app);
    GalleryModel& model = app->model();
    const QString folder = app->dir.path();
    QMenu* recents = app->window().findChild<QMenu*>("openRecent");
    // Only the open folder is listed: clearing would remove nothing.
    QTRY_COMPARE(recents->actions().first()->text(), paths::lastComponent(folder));
    // The action is there but disabled, so the separator and Clear Menu count as entries from the
    // start.
    QVERIFY(!recents->findChild<QAction*>("clearRecents")->isEnabled());

    // A folder inside the open one gives enclosingFolder a known target, and opening it puts a
    // second folder on the recent list.
    const QString inner = shell::makePhotos(folder + "/inner", 1).first();
    model.browsing().open(paths::parent(inner));
    QTRY_COMPARE(model.browsing().currentURL(), std::optional<QString>(inner));
    QVERIFY(choose(*app, "enclosingFolder"));
    QTRY_COMPARE(model.browsing().folder(), std::optional<QString>(folder));
    // Going up was a step of its own, so back returns to the inner folder and leaves the outer one
    // as the step forward. The mouse buttons further down rely on that.
    QVERIFY(choose(*app, "back"));
    QTRY_COMPARE(model.browsing().folder(), std::optional<QString>(paths::parent(inner)));
    QTRY_VERIFY(action(*app, "forward")->isEnabled());

    // The newer folder first, then the separator and Clear Menu.
    QTRY_COMPARE(recents->actions().size(), 4);
    QTRY_COMPARE(recents->actions().first()->text(), QStringLiteral("inner"));
    // Looked up again and not kept from above, since the entries of the menu have changed in the
    // meantime.
    QAction* clear = recents->findChild<QAction*>("clearRecents");
    QVERIFY(clear->isEnabled());
    clear->trigger();
    // Clearing spares the open folder: the list goes from two folders to one, and the menu from
    // four entries to three, which are inner, the separator and Clear Menu.
    QCOMPARE(model.browsing().recentFolders(), QStringList{paths::parent(inner)});
    QTRY_COMPARE(recents->actions().size(), 3);

    // The mouse's own buttons over the window step the same way.
    QTest::mouseClick(app->window().viewerPane(), Qt::ForwardButton, {}, QPoint(20, 20));
    QTRY_COMPARE(model.browsing().folder(), std::optional<QString>(folder));
    QTest::mouseClick(app->window().viewerPane(), Qt::BackButton, {}, QPoint(20, 20));
    QTRY_COMPARE(model.browsing().folder(), std::optional<QString>(paths::parent(inner)));
}

// A place of the Go menu is there while its folder is, made or removed after the start.
void TestMenuBar::goPlacesFollowTheirFolders() {
    const QString desktop = QDir::homePath() + "/Desktop";
    // A failing QVERIFY returns from the function early, and the folder would then stay in the
    // home folder for later tests. After a full run the folder is gone already and this rmdir
    // simply fails.
    const auto cleanUp = qScopeGuard([&] { QDir().rmdir(desktop); });
    AppDelegate delegate;
    delegate.launch(std::nullopt);
    QAction* home = delegate.menus().action("place:" + QDir::homePath());
    // A place is named by "place:" and its path. The action exists even while the folder does not;
    // only its enabled state follows the disk.
    QAction* place = delegate.menus().action("place:" + desktop);
    QVERIFY(home && place);
    QCOMPARE(place->text(), QStringLiteral("Desktop"));
    QTRY_VERIFY(home->isEnabled());
    QVERIFY(!place->isEnabled());

    QVERIFY(QDir().mkdir(desktop));
    QTRY_VERIFY(place->isEnabled());
    place->trigger();
    QTRY_COMPARE(delegate.model().browsing().folder(), std::optional<QString>(desktop));
    QVERIFY(QDir().rmdir(desktop));
    // The folder just removed is also the open one, and the place is disabled all the same.
    QTRY_VERIFY(!place->isEnabled());
}

void TestMenuBar::noTwoEnabledActionsShareAShortcut() {
    auto app = shell::launch(3);
    QVERIFY(app);
    const MenuBar& menus = app->delegate->menus();
    QCoreApplication::processEvents();
    QCOMPARE(clashes(menus), QStringList());
    app->model().browsing().setSelection(QSet<QString>(app->photos.begin(), app->photos.end()),
                                         app->photos.first());
    app->model().view().setViewMode(ViewMode::grid);
    // The 3 in the title is the sign that the menus have taken in the new selection. Without this
    // wait the second comparison could look at the first state again.
    QTRY_VERIFY(action(*app, "trash")->text().contains("3"));
    QCOMPARE(clashes(menus), QStringList());
}

namespace {

// Which command has each key in the state; a key that two have is listed in clashes.
QHash<QKeySequence, QString> keyOwners(const CommandState& state, QStringList& clashes) {
    // Works from the definitions alone, so it can try states that no launched window is in.
    // enabledFor is not asked: two commands that give the same key in one state clash even if one
    // of them is disabled.
    QHash<QKeySequence, QString> owners;
    for (const Command& command : Commands::all()) {
        for (const QKeySequence& keys : command.keysFor(state)) {
            if (owners.contains(keys))
                clashes.append(keys.toString() + ": " + owners.value(keys) + ", " + command.name);
            owners.insert(keys, command.name);
        }
    }
    return owners;
}

} // namespace

// A key of two commands would fire neither; a tip that names a key names one a command is
// defined with. Delete moves to the Trash, except while the open editor has a segment or a sound
// clip selected: then it deletes that, as Backspace does.
void TestMenuBar::definitionsNameEachKeyOnce() {
    auto app = shell::launch(3);
    QVERIFY(app);
    CommandState video;
    video.videoOpen = video.isVideo = video.canEditSequence = true;
    video.currentURL = QStringLiteral("/trip/clip.mp4");
    video.segmentCount = 2;
    // Each state from here on is a copy of an earlier one with a single field changed, so a
    // different owner of a key can be traced to that field. segment and editing both start from
    // video, and editingSegment combines the two.
    CommandState segment = video;
    segment.hasSelectedSegment = true;
    CommandState editing = video;
    editing.isEditingVideo = true;
    CommandState editingSegment = segment;
    editingSegment.isEditingVideo = true;
    CommandState editingSound = editing;
    editingSound.hasSelectedAudio = true;
    // An empty name means that no command may have the key, because QHash::value gives an empty
    // string for a key it does not hold. With a segment selected and the editor closed the two
    // keys part ways: Delete goes to trash and Backspace to delete.
    const struct {
        const char* name;
        CommandState state;
        QString deleteKey;
        QString backspace;
    } states[] = {
        {"photos", CommandState(app->model()), "trash", {}},
        {"video", video, "trash", {}},
        {"segment, editor closed", segment, "trash", "delete"},
        {"editor, nothing selected", editing, "trash", {}},
        {"editor, segment", editingSegment, "delete", "delete"},
        {"editor, sound clip", editingSound, "delete", "delete"},
    };
    for (const auto& [name, state, deleteKey, backspace] : states) {
        QStringList clashes;
        const QHash<QKeySequence, QString> owners = keyOwners(state, clashes);
        QVERIFY2(clashes.isEmpty(), qPrintable(name + (": " + clashes.join(", "))));
        QVERIFY2(owners.value(QKeySequence(Qt::Key_Delete)) == deleteKey, name);
        QVERIFY2(owners.value(QKeySequence(Qt::Key_Backspace)) == backspace, name);
    }
    for (const Command& command : Commands::all()) {
        for (const QString& reference : command.tipKeys) {
            // A reference is a command name with an optional index into its keys. "trash:1" gives
            // trash and 1; plain "trash" leaves the second section empty, which toInt turns into
            // 0.
            const QString name = reference.section(u':', 0, 0);
            const qsizetype index = reference.section(u':', 1).toInt();
            QVERIFY2(Commands::find(name), qPrintable(reference));
            // A command without keys fails here even for index 0.
            QVERIFY2(index < Commands::get(name).keys.size(), qPrintable(reference));
        }
    }
    // Where Delete deletes, the trash button's tip names no key.
    QCOMPARE(Commands::toolTip(Commands::get("trash"), editingSegment), QString("Move to Trash"));
    QCOMPARE(Commands::toolTip(Commands::get("trash"), segment), QString("Move to Trash (Del)"));
}

namespace {

// The menus and the toolbar show each command as its definition says in the store's state.
void compareSurfaces(Launched& app) {
    const CommandState& state = app.window().frame().commandState().state();
    // The store has to agree with a state made fresh from the model. If it lagged, the comparisons
    // below would hold the surfaces against old values.
    QCOMPARE(state, CommandState(app.model()));
    const WindowToolbar& toolbar = app.window().frame().toolbar();
    // Which title these two show depends on the window and not on the command state, so only a
    // title from the definition is asked for.
    const QStringList windowPicked{"sidebar", "fullScreen"};
    int placed = 0;
    for (const Command& command : Commands::all()) {
        // A command may be missing from the menus or from the toolbar; each pointer is checked
        // before its surface is compared.
        const QAction* item = app.delegate->menus().action(command.name);
        const QToolButton* button = toolbar.button(command.name);
        const QByteArray name = command.name.toUtf8();
        if (item) {
            ++placed;
            if (windowPicked.contains(command.name))
                QVERIFY2(command.titles.contains(item->text()), name);
            else
                QVERIFY2(item->text() == command.titleFor(state), name);
            QVERIFY2(item->shortcuts() == command.keysFor(state), name);
            QVERIFY2(item->isEnabled() == command.enabledFor(state), name);
            QVERIFY2(item->isChecked() == command.checkedFor(state), name);
        }
        if (button) {
            QVERIFY2(toolbar.commands().contains(command.name), name);
            QVERIFY2(button->text() == command.labelFor(state), name);
            QVERIFY2(button->accessibleName() == command.labelFor(state), name);
            QVERIFY2(button->toolTip() == Commands::toolTip(command, state), name);
            QVERIFY2(button->isEnabled() == command.enabledFor(state), name);
            QVERIFY2(button->isChecked() == command.checkedFor(state), name);
            if (item)
                QVERIFY2(button->isEnabled() == item->isEnabled(), name);
        }
    }
    // Catches an action in the menu bar that comes from no definition: it would be counted on the
    // right but never in placed.
    QCOMPARE(placed, app.delegate->menus().actions().size());
}

// The help sheet shows every key of every command; under its last heading, each command whose
// keys no other row describes, under a title that no state changes. Gives that section's rows.
QStringList helpMenuSection(Launched& app) {
    // The text returned on failure is no row of the sheet, so a comparison with a good result
    // fails and shows the reason.
    if (!choose(app, "help"))
        return {"help not shown"};
    HelpPresenter& help = app.delegate->help();
    if (!QTest::qWaitFor([&] { return help.sheet() && help.sheet()->isVisible(); }))
        return {"help not shown"};
    const CommandState& state = app.window().frame().commandState().state();
    const QSet<QString> shown = shownKeys(help.sheet());
    QStringList missing;
    for (const Command& command : Commands::all()) {
        for (const QString& keys : Commands::keyTexts(command, state)) {
            if (!shown.contains(keys))
                missing.append(command.name + ": " + keys);
        }
    }
    // Missing keys go ahead of the section's rows, so comparing two results also shows a key that
    // only one of the sheets lacks.
    QStringList section = missing;
    const auto* grid = help.sheet()->findChild<QGridLayout*>();
    bool menuSection = false;
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        const auto* keys = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        // itemAtPosition gives the same item for each cell that an item spans, which is how a
        // heading is told from a row with a description.
        const QLayoutItem* description = grid->itemAtPosition(row, 1);
        // A heading spans both columns.
        const bool heading = !description || description->widget() == keys;
        if (menuSection && !heading)
            section.append(keys->text() + " | " +
                           qobject_cast<QLabel*>(description->widget())->text());
        // Set only after the row has been looked at, so the heading itself is not collected. It is
        // not reset, so the rows down to the end of the grid count as the section.
        menuSection = menuSection || (heading && keys->text() == "Menu Commands");
    }
    // The test calls this function three times, so the sheet has to be gone before the next one is
    // opened and read.
    help.sheet()->accept();
    if (!QTest::qWaitFor([&] { return !help.sheet(); }))
        qWarning("The help sheet stayed open");
    return section;
}

} // namespace

// The surfaces are made from the command definitions; in each state every command shows the
// same title, keys and enabled state wherever it appears.
void TestMenuBar::everySurfaceShowsTheDefinitions() {
    auto app = shell::launch(3);
    QVERIFY(app);
    GalleryModel& model = app->model();
    const CommandStateStore& store = app->window().frame().commandState();
    // Equality with a state made fresh from the model is the sign that the store has caught up;
    // compareSurfaces requires it.
    const auto settledStore = [&] { return store.state() == CommandState(model); };
    QTRY_VERIFY(settledStore());
    compareSurfaces(*app);
    // The help names the commands alike in every state: no counts, no folder names.
    const QStringList menuSection = helpMenuSection(*app);
    QVERIFY(!menuSection.isEmpty());
    // The row has the plain title, while the menu bar shows the same command with its count, as in
    // "New Folder with Selection (3 Items)…".
    QVERIFY(menuSection.contains("Ctrl+Alt+N | New Folder with Selection"));

    QVERIFY(choose(*app, "like"));
    QVERIFY(settled(model));
    model.browsing().setSelection(QSet<QString>(app->photos.begin(), app->photos.end()),
                                  app->photos.at(1));
    QTRY_VERIFY(settledStore());
    // Three items are selected and the first is liked already, so the title counts the two that
    // remain.
    QCOMPARE(action(*app, "like")->text(), QStringLiteral("Like 2 Items"));
    compareSurfaces(*app);
    QCOMPARE(helpMenuSection(*app), menuSection);
    // The item menu of the selected items titles its commands as the menu bar does.
    const std::unique_ptr<QMenu> items(
        ItemMenu::make(model, model.browsing().selectedItems(), nullptr));
    // Entries are matched by object name and those without a menu bar action are passed over. The
    // count makes sure that the loop has compared something: if the names stopped matching, it
    // would pass with no comparison at all.
    int shared = 0;
    for (const QAction* entry : items->actions()) {
        if (const QAction* item = app->delegate->menus().action(entry->objectName())) {
            QCOMPARE(entry->text(), item->text());
            ++shared;
        }
    }
    QCOMPARE(shared, 4);

    // A third state, with the grid shown and both side panes toggled, so that check marks and the
    // window's own titles differ from the two states before.
    QVERIFY(choose(*app, "viewGrid"));
    QVERIFY(choose(*app, "sidebar"));
    QVERIFY(choose(*app, "inspector"));
    QTRY_VERIFY(settledStore());
    QCOMPARE(action(*app, "sidebar")->text(), QStringLiteral("Show Sidebar"));
    compareSurfaces(*app);
    QCOMPARE(helpMenuSection(*app), menuSection);
}

// Typing in a field: Undo and Select All act on the text, not on the model's history or items,
// and Undo says so.
void TestMenuBar::textFieldTakesTheEditCommands() {
    auto app = shell::launch(3);
    QVERIFY(app);
    GalleryModel& model = app->model();
    // Gives the model's history an entry, so there is something that Undo could wrongly reach
    // while the field has the focus.
    QVERIFY(choose(*app, "like"));
    QVERIFY(settled(model));
    QTRY_VERIFY(action(*app, "undo")->isEnabled());

    // The viewer pane becomes the parent and owns the field, so the test does not delete it.
    auto* field = new QLineEdit(app->window().viewerPane());
    field->show();
    field->setFocus();
    // The edit actions turn to the field that has the focus; without it they would act on the
    // model.
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("new name"));
    QCOMPARE(action(*app, "undo")->text(), QStringLiteral("Undo Typing"));
    action(*app, "selectAll")->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("new name"));
    // The one item selected in the model is still the only one, so Select All stayed within the
    // text.
    QCOMPARE(model.browsing().selection().size(), 1);
    action(*app, "copy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("new name"));
    // QLineEdit groups the typed characters into one step, so a single undo empties the field. The
    // like stays in the model's history and its copy stays on disk.
    action(*app, "undo")->trigger();
    QCOMPARE(field->text(), QString());
    QCOMPARE(model.changes().undoStack().size(), 1);
    QVERIFY(QFileInfo::exists(likedCopy(app->photos.at(0))));

    // Nothing is left to take back in the field: Undo is the like's again, from the keys too.
    QCOMPARE(action(*app, "undo")->text(), QStringLiteral("Undo Like"));
    QCOMPARE(action(*app, "redo")->text(), QStringLiteral("Redo Typing"));
    // The key is sent to the field, which still has the focus but nothing to undo, and reaches the
    // like all the same. The field staying empty shows that its own redo was not touched.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(settled(model));
    QTRY_VERIFY(!QFileInfo::exists(likedCopy(app->photos.at(0))));
    QCOMPARE(field->text(), QString());
}

void TestMenuBar::helpListsEveryShortcut() {
    auto app = shell::launch(3);
    QVERIFY(app);
    QVERIFY(choose(*app, "help"));
    QVERIFY(app->model().view().showingHelp());
    HelpPresenter& help = app->delegate->help();
    QTRY_VERIFY(help.sheet() && help.sheet()->isVisible());
    const QSet<QString> shown = shownKeys(help.sheet());
    // Disabled actions are included here, since the sheet has to name a key whether or not it acts
    // at the moment.
    for (QAction* item : app->delegate->menus().actions()) {
        for (const QKeySequence& keys : item->shortcuts()) {
            const QString text = keys.toString(QKeySequence::NativeText);
            QVERIFY2(shown.contains(text), qPrintable(item->objectName() + ": " + text));
        }
    }
    // These keys are handled by the key table and need not be the shortcut of an action, so the
    // loop above may not cover them.
    for (const QString& key : keyTableKeys())
        QVERIFY2(shown.contains(key), qPrintable(key));

    // Return closes the sheet as a user would. Both the flag in the model and the sheet itself
    // have to go, or the next help command would start from a wrong state.
    QTest::keyClick(help.sheet(), Qt::Key_Return);
    QTRY_VERIFY(!app->model().view().showingHelp());
    QTRY_VERIFY(!help.sheet());
}

void TestMenuBar::aboutShowsTheCredits() {
    auto app = shell::launch(1);
    QVERIFY(app);
    QVERIFY(choose(*app, "about"));
    QMessageBox* box = nullptr;
    // The condition stores the box it finds, so box is set once the wait succeeds and stays null
    // if it times out.
    QVERIFY(QTest::qWaitFor([&] {
        // The window's own alerts are message boxes too, hidden until the model asks.
        for (QMessageBox* shown : app->window().findChildren<QMessageBox*>())
            if (shown->isVisible())
                box = shown;
        return box != nullptr;
    }));
    QVERIFY(box->informativeText().contains(
        "Go through your photos and keep the ones you like.<br>Local and offline."));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    box->accept();
}

void TestMenuBar::settingsAreWrittenAndFollowed() {
    auto app = shell::launch(1);
    QVERIFY(app);
    QVERIFY(choose(*app, "settings"));
    auto* window = app->window().findChild<QWidget*>("settings");
    QTRY_VERIFY(window && window->isVisible());
    // This box carries its settings key as its object name, so the test finds it by the key whose
    // stored value it checks.
    auto* background = window->findChild<QComboBox*>(viewerBackground::key);
    QCOMPARE(background->currentText(), QStringLiteral("Match Appearance"));
    // Down moves to the next choice, from Match Appearance to black. The value is stored and the
    // viewer repainted without a button to confirm, so both are read right away.
    QTest::keyClick(background, Qt::Key_Down);
    QCOMPARE(Settings::current().string(viewerBackground::key), std::optional<QString>("black"));
    QCOMPARE(app->window().viewerPane()->palette().color(QPalette::Window), QColor(Qt::black));

    // The start value has to be known, or the check after the click would not show that the click
    // changed it.
    QVERIFY(!Motion::reduceMotion());
    // On the box itself: the row is wider than the box and its title.
    auto* reduceMotion = window->findChild<QCheckBox*>("reduceMotion");
    QTest::mouseClick(reduceMotion, Qt::LeftButton, {}, QPoint(4, reduceMotion->height() / 2));
    QVERIFY(Motion::reduceMotion());
    // Smooth motion is asked for, yet the reduced one is current inside the call: the setting
    // overrides what the caller passes.
    QCOMPARE(withMotion(Motion::smooth(), [] { return *Motion::current(); }), Motion::reduced());

    auto* quality = window->findChild<QComboBox*>(Preference::preciseClips);
    auto* footer = window->findChild<QLabel*>("clipsFooter");
    QVERIFY(footer->text().startsWith("Clips are saved quickly"));
    // The footer describes the chosen quality, so its text has to change together with the stored
    // value.
    QTest::keyClick(quality, Qt::Key_Down);
    QCOMPARE(Settings::current().boolean(Preference::preciseClips), std::optional<bool>(true));
    QVERIFY(footer->text().startsWith("Clips start exactly"));
}

// A stored value that is not among the choices stays until the user picks one.
void TestMenuBar::openingSettingsWritesNothing() {
    // Stored before the launch, so the settings window meets a value that its box has no entry
    // for.
    Settings::current().setValue(Preference::arrowSeek, 7);
    auto app = shell::launch(1);
    QVERIFY(app);
    QVERIFY(choose(*app, "settings"));
    auto* window = app->window().findChild<QWidget*>("settings");
    QTRY_VERIFY(window && window->isVisible());
    // An index of -1 is how QComboBox shows that nothing is chosen. Falling back to the first
    // entry would hide the stored 7.
    QCOMPARE(window->findChild<QComboBox*>(Preference::arrowSeek)->currentIndex(), -1);
    // Nothing is stored for this key, so the box shows the default. The check after closing makes
    // sure that showing it did not write it.
    QCOMPARE(window->findChild<QComboBox*>(Preference::doubleClickSeek)->currentText(),
             QStringLiteral("10 seconds"));
    // Closed before the stored keys are read, so that a write on closing would be caught too.
    window->close();
    QCOMPARE(Settings::current().integer(Preference::arrowSeek), std::optional<qint64>(7));
    QVERIFY(!Settings::current().storedKeys().contains(Preference::doubleClickSeek));
    QVERIFY(!Settings::current().storedKeys().contains(viewerBackground::key));
}

MORVANE_TEST_MAIN(TestMenuBar)
#include "test_menu_bar.moc"
