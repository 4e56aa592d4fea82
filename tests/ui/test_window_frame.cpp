/*
 * Drives a main window with synthetic clicks, keys and drag events and checks what it shows
 * against the gallery model. Tests that need photos launch the app on a folder holding a given
 * number of them; the rest build a bare model, a services fixture and a window by hand. A change
 * can reach the widgets on a later turn of the event loop, so a test settles once for a redraw and
 * waits with a timeout for slower work such as opening a folder or copying files. Stored settings
 * outlive a single test and are therefore cleared before each one. The drag helpers send their
 * events straight to the window, so no real pointer or second application is needed.
 */
#include "app/shell_fixtures.h"
#include "model/browsing.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/icon_theme.h"
#include "platform/symbols.h"
#include "support/window_services_fixture.h"
#include "ui/common/drag_session.h"
#include "ui/common/viewer_background.h"
#include "ui/window/content_frame.h"
#include "ui/window/drop_outline.h"
#include "ui/window/shortcuts_popover.h"
#include "ui/window/window_alerts.h"
#include "ui/window/window_drop.h"
#include "ui/window/window_toolbar.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>

#include <ranges>

// The real main window on the offscreen platform: the toolbar follows the model, the alerts
// write their fields back however they close, and files dropped on the window open.
namespace {

WindowToolbar& toolbar(MainWindow& window) {
    return window.frame().toolbar();
}

// Callers use the result without checking it, so a name given here has to be one the toolbar
// knows.
QToolButton* button(MainWindow& window, const char* name) {
    return toolbar(window).button(QString::fromLatin1(name));
}

// The frame redraws on the next turn of the event loop.
void settle() {
    // This handles what is already pending and returns. It does not wait for work still under way,
    // which is why folder opens and file copies are awaited with QTRY macros instead.
    QCoreApplication::processEvents();
}

// Drag events hold only a pointer to their data, so the caller has to keep the returned object
// alive until its last event has been sent.
std::unique_ptr<QMimeData> filesData(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Sends a drag into the window, as a drag from another application arrives; gives whether
// the window took it.
bool dragIn(MainWindow& window, const QMimeData& data,
            Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    const QPointF centre = window.rect().center();
    // sendEvent delivers at once, so the accepted flag can be read on the next line without a turn
    // of the event loop.
    QDragEnterEvent enter(centre.toPoint(), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    // Qt sends no moves to a widget that refused the enter, so a refusal here settles the answer.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(centre.toPoint(), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &move);
    // Accepting is not enough: the action must also be a copy. A source that is told its files
    // were moved may delete its own, so a window that took the drag as a move counts as a failure
    // here.
    return move.isAccepted() && move.dropAction() == Qt::CopyAction;
}

// Sends the drop alone, without an enter before it. A test can thus follow a refused drag with a
// drop and see that the window's drop handling refuses the data by itself.
bool drop(MainWindow& window, const QMimeData& data,
          Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    QDropEvent event(window.rect().center(), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

// Finds the first button at any depth whose text matches once the mnemonic mark is taken out, so
// "&Create" would match "Create". text() returns a copy, so the button itself keeps its mark.
// Gives null when nothing matches.
QPushButton* buttonNamed(QDialog& dialog, const QString& text) {
    for (QPushButton* each : dialog.findChildren<QPushButton*>())
        if (each->text().remove('&') == text)
            return each;
    return nullptr;
}

} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noFolderDisablesItemControls();
    void historyMenuGoesBackSeveralSteps();
    void multiSelectionWithLikedCurrent();
    void infoAndSidebarButtonsShowColumns();
    void shortcutsButtonToggles();
    void errorAlertClearsItsMessage_data();
    void errorAlertClearsItsMessage();
    void groupAlertStartsFromDefaultName();
    void groupAlertCreates();
    void dropOpensFirstFile();
    void dropRefusesWhatIsNoLocalFile_data();
    void dropRefusesWhatIsNoLocalFile();
    void dragFromInsideLightsNoOutline();
    void viewerBackgroundFollowsSetting_data();
    void viewerBackgroundFollowsSetting();
    void everyControlHasAName();
};

// As the application does at launch: themed icons with their fallback.
void TestWindowFrame::initTestCase() {
    // Runs once, before any window is built, because the first test already requires a picture on
    // each toolbar button.
    setUpIconTheme();
}

void TestWindowFrame::init() {
    // Runs before each test and each data row, so a value stored by one, such as the viewer
    // background, cannot decide the outcome of the next.
    shell::clearSettings();
}

// With no folder open there is nothing to act on, so the item and history controls are off while
// the sidebar and shortcuts buttons still work. The control's name is passed as the failure
// message, since the loops would otherwise not tell which one failed.
void TestWindowFrame::noFolderDisablesItemControls() {
    GalleryModel model;
    testing::WindowServicesFixture own;
    // The window is built from the model and the services, so it is declared last: locals are
    // destroyed in reverse order, and the window goes first.
    MainWindow window(model, own.services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Morvane"));
    for (const char* name :
         {"back", "forward", "viewSingle", "viewGrid", "like", "trash", "share", "inspector"})
        QVERIFY2(!button(window, name)->isEnabled(), name);
    for (const char* name : {"sidebar", "shortcuts"})
        QVERIFY2(button(window, name)->isEnabled(), name);
    // Zoom is compared with the model's own answer, not with a fixed value, so the test holds
    // whatever zoom level the view starts at.
    QCOMPARE(button(window, "zoomIn")->isEnabled(), model.view().canZoomIn());
    QCOMPARE(button(window, "zoomOut")->isEnabled(), model.view().canZoomOut());
    // No control shows a missing-icon square.
    for (const char* name : {"sidebar", "back", "forward", "viewSingle", "viewGrid", "zoomOut",
                             "zoomIn", "shortcuts", "like", "trash", "share", "inspector"})
        QVERIFY2(!button(window, name)->icon().isNull(), name);
}

void TestWindowFrame::historyMenuGoesBackSeveralSteps() {
    const std::unique_ptr<shell::Launched> app = shell::launch(1);
    QVERIFY(app);
    GalleryModel& model = app->model();
    // Index 0 is the launch folder, and 1 to 3 are "two", "three" and "four" in the order opened.
    // Later checks name folders by these indexes.
    QStringList folders{app->dir.path()};
    for (const char* name : {"two", "three", "four"}) {
        folders.append(app->dir.filePath(name));
        shell::makePhotos(folders.last(), 1);
        model.browsing().open(folders.last());
        // Each folder has to become the current one before the next is opened, as the history
        // checked below counts on all of them having been visited.
        QTRY_COMPARE_WITH_TIMEOUT(model.browsing().folder(), std::optional(folders.last()), 10000);
    }
    // The history runs from oldest to newest: launch folder, "two", "three". The menu runs the
    // other way, so its entry 0 is "three", the nearest step back.
    QTRY_COMPARE(model.browsing().backHistory(), folders.mid(0, 3));
    settle();
    QToolButton* back = button(app->window(), "back");
    QVERIFY(back->isEnabled());
    // With a delayed popup a plain click is one step back and only a held press opens the menu, so
    // click() below does not open it.
    QCOMPARE(back->popupMode(), QToolButton::DelayedPopup);
    // Read once for these checks. The menu's entries change with the history, so the steps below
    // ask the menu again and do not reuse this list.
    const QList<QAction*> entries = back->menu()->actions();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("three"));

    // One step back from "four" lands on "three", index 2, which leaves two entries in the menu.
    back->click();
    QTRY_COMPARE_WITH_TIMEOUT(model.browsing().folder(), std::optional(folders.at(2)), 10000);
    settle();
    QVERIFY(button(app->window(), "forward")->isEnabled());
    QCOMPARE(back->menu()->actions().size(), 2);
    button(app->window(), "forward")->click();
    QTRY_COMPARE_WITH_TIMEOUT(model.browsing().folder(), std::optional(folders.at(3)), 10000);
    settle();
    // After going forward to "four" the entries are "three", "two" and the launch folder again.
    // Entry 2 therefore goes back three steps at once, and all three folders left behind move to
    // the forward history.
    back->menu()->actions().at(2)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(model.browsing().folder(), std::optional(folders.at(0)), 10000);
    QCOMPARE(model.browsing().backHistory(), QStringList());
    QCOMPARE(model.browsing().forwardHistory().size(), 3);
    settle();
    QVERIFY(!back->isEnabled());
}

// The like button follows the current item, while the trash button counts the whole selection.
// Here photo 0 is liked and current, and photo 2 is selected but not liked: the first button reads
// "Unlike" and the second speaks of 2 items.
void TestWindowFrame::multiSelectionWithLikedCurrent() {
    const std::unique_ptr<shell::Launched> app = shell::launch(3);
    QVERIFY(app);
    GalleryModel& model = app->model();
    settle();
    QToolButton* like = button(app->window(), "like");
    QToolButton* trash = button(app->window(), "trash");
    QCOMPARE(like->text(), QStringLiteral("Like"));
    QCOMPARE(like->toolTip(), QStringLiteral("Like (F)"));
    QCOMPARE(trash->text(), QStringLiteral("Move to Trash"));
    QVERIFY(like->isEnabled() && trash->isEnabled());

    like->click();
    // The like has to be counted before the selection changes, so that it belongs to the item that
    // was current at the click.
    QTRY_VERIFY_WITH_TIMEOUT(model.likes().likePulse() > 0, 10000);
    model.browsing().setSelection({app->photos.at(0), app->photos.at(2)}, app->photos.at(0));
    settle();
    QCOMPARE(like->text(), QStringLiteral("Unlike"));
    QCOMPARE(like->toolTip(), QStringLiteral("Unlike (F)"));
    // QIcon has no comparison of its own, so both icons are drawn at the same size and their
    // pixels compared.
    const auto drawn = [](const QIcon& icon) { return icon.pixmap(22, 22).toImage(); };
    QCOMPARE(drawn(like->icon()), drawn(Symbols::icon("heart.fill")));
    QCOMPARE(trash->text(), QStringLiteral("Move 2 Items to Trash"));
    // The title is made of the folder's last path component, the current item's place among all
    // three, not among the selected two, and the number liked.
    QCOMPARE(app->window().windowTitle(),
             app->dir.path().section('/', -1) + QStringLiteral(" — 1 / 3 · 1 liked"));
}

void TestWindowFrame::infoAndSidebarButtonsShowColumns() {
    const std::unique_ptr<shell::Launched> app = shell::launch(1);
    QVERIFY(app);
    MainWindow& window = app->window();
    settle();
    // The inspector's first state is read from the model and not assumed, so the click is checked
    // as a change from whatever it was.
    const bool shown = app->model().view().showingInspector();
    QCOMPARE(window.inspectorPane()->isVisible(), shown);
    button(window, "inspector")->click();
    // The inspector is checked after a turn of the event loop, whereas the sidebar checks below
    // follow their clicks directly and so require it to change at once.
    settle();
    QCOMPARE(window.inspectorPane()->isVisible(), !shown);
    QVERIFY(window.sidebarPane()->isVisible());
    button(window, "sidebar")->click();
    QVERIFY(!window.sidebarPane()->isVisible());
    button(window, "sidebar")->click();
    QVERIFY(window.sidebarPane()->isVisible());
}

namespace {

// The shortcut table as the panel shows it, a row at a time: a heading alone, else the keys and
// the description joined by " | ".
QStringList shownTable(const QWidget& panel) {
    // Without a grid in the panel the loop does not run and the list comes back empty, which fails
    // the comparisons in the caller.
    const auto* grid = panel.findChild<QGridLayout*>();
    QStringList rows;
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        const auto* keys = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        // A heading that spans both columns is the same layout item at column 0 and column 1, so
        // finding the keys' own label here marks a heading just as an empty cell does.
        const QLayoutItem* description = grid->itemAtPosition(row, 1);
        if (!description || description->widget() == keys)
            rows.append(keys->text());
        else
            rows.append(keys->text() + " | " +
                        qobject_cast<QLabel*>(description->widget())->text());
    }
    return rows;
}

// Takes everything after the first " | ", so "Del | Move to Trash" gives "Move to Trash". A
// heading has no separator and gives an empty string.
QString descriptionOf(const QString& row) {
    return row.section(QStringLiteral(" | "), 1);
}

} // namespace

// The shortcuts button opens the table in a panel that stays inside the window, smaller where
// the window is, and closes it again.
void TestWindowFrame::shortcutsButtonToggles() {
    GalleryModel model;
    testing::WindowServicesFixture own;
    MainWindow window(model, own.services());
    window.resize(1000, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ShortcutsPopover* popover = toolbar(window).shortcutsPopover();
    button(window, "shortcuts")->click();
    QVERIFY(popover->isVisible());
    QCOMPARE(popover->size(), QSize(420, 520));
    QVERIFY(window.frameGeometry().contains(popover->frameGeometry()));

    const QStringList table = shownTable(*popover->content());
    const QStringList headings{"Photos", "In a Video", "Selecting", "General"};
    // Order matters and repeats are kept: "Play / pause" stands twice because two different rows
    // carry it.
    const QStringList descriptions{
        "Previous / next photo",
        "Like or unlike",
        "Like and go to next",
        "Play / pause",
        "Before playing: previous / next item. After: skip back / forward",
        "Pressed twice quickly: previous / next item",
        "Always skip back / forward",
        "Play / pause",
        "On the video’s sides: skip back / forward",
        "Split at the playhead, or the selected sound clip, and open the timeline",
        "Open or close editing",
        "Slower / faster",
        "Undo the last edit",
        "Deselect, then close editing",
        "Mute / unmute",
        "Add to or remove from the selection",
        "Select everything up to here",
        "Select all / keep only the current item",
        "One item / grid",
        "In the grid: move a row / open",
        "Only liked / all",
        "Undo / redo",
        "Zoom in / out / to fit",
        "Show info",
        "Open a photo or folder",
        "Move to Trash (Ctrl+Z puts it back)",
        "New folder for likes",
        "Previous / next folder",
        "Enclosing folder",
        "Full screen"};
    // Delete's other meaning follows Move to Trash.
    QStringList expected = descriptions;
    // This makes 31 descriptions, which together with the 4 headings fill rows 0 to 34 of the
    // table.
    expected.insert(expected.indexOf("Move to Trash (Ctrl+Z puts it back)") + 1,
                    "In the editor: delete the selected segment or sound clip");
    QStringList shownHeadings;
    QStringList shownDescriptions;
    // Headings and descriptions are gathered apart, so this checks the order within each list but
    // not which heading a row stands under.
    for (const QString& row : table.mid(0, headings.size() + expected.size())) {
        if (row.contains(" | "))
            shownDescriptions.append(descriptionOf(row));
        else
            shownHeadings.append(row);
    }
    QCOMPARE(shownHeadings, headings);
    QCOMPARE(shownDescriptions, expected);
    QVERIFY(table.contains("+  =  -  0 | Zoom in / out / to fit"));
    // Both meanings of Delete, whatever the state.
    QVERIFY(table.contains("Del | Move to Trash (Ctrl+Z puts it back)"));
    QVERIFY(table.contains("Backspace  Del | In the editor: delete the selected segment or sound "
                           "clip"));
    // Row 35, right after the fixed part, starts the menu commands. value() gives an empty string
    // past the end, so a table that is too short fails the comparison and does not stop the
    // program.
    QCOMPARE(table.value(headings.size() + expected.size()), QString("Menu Commands"));

    button(window, "shortcuts")->click();
    QVERIFY(!popover->isVisible());

    // At the window's smallest the panel is cut to the room below its button.
    window.resize(window.minimumSize());
    // The resize has to be in effect before the panel opens, since the panel is fitted to the
    // window as it then is.
    QTRY_COMPARE(window.size(), window.minimumSize());
    button(window, "shortcuts")->click();
    QVERIFY(popover->isVisible());
    QVERIFY(window.frameGeometry().contains(popover->frameGeometry()));
    button(window, "shortcuts")->click();
    QVERIFY(!popover->isVisible());
}

void TestWindowFrame::errorAlertClearsItsMessage_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("ok") << "ok";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close") << "close";
}

// Each way of closing must reset the model's message to no value at all, not to an empty string.
// The second round can show the alert only if the first left nothing behind that makes the same
// text look like no change.
void TestWindowFrame::errorAlertClearsItsMessage() {
    QFETCH(QString, how);
    GalleryModel model;
    testing::WindowServicesFixture own;
    MainWindow window(model, own.services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMessageBox& alert = window.frame().alerts().errorAlert();
    for (int round = 0; round < 2; ++round) {
        // The same text the second time: shown again all the same.
        model.view().setErrorMessage(QStringLiteral("The disk is full."));
        QTRY_VERIFY(alert.isVisible());
        QCOMPARE(alert.text(), QStringLiteral("Couldn’t Complete the Action"));
        QCOMPARE(alert.informativeText(), QStringLiteral("The disk is full."));
        QCOMPARE(alert.windowModality(), Qt::WindowModal);
        if (how == "ok")
            alert.button(QMessageBox::Ok)->click();
        else if (how == "escape")
            QTest::keyClick(&alert, Qt::Key_Escape);
        else
            alert.close();
        QTRY_VERIFY(!alert.isVisible());
        QCOMPARE(model.view().errorMessage(), std::nullopt);
        // Lets pending redraws finish before the same message is set again, so they cannot run
        // into the next round.
        settle();
    }
}

void TestWindowFrame::groupAlertStartsFromDefaultName() {
    const std::unique_ptr<shell::Launched> app = shell::launch(2);
    QVERIFY(app);
    GalleryModel& model = app->model();
    WindowAlerts& alerts = app->window().frame().alerts();
    QDialog& alert = alerts.groupAlert();
    // The two ways out also serve as two rounds: the text typed in the first must be gone when the
    // second opens with the default name.
    for (const char* how : {"cancel", "escape"}) {
        model.files().setGroupPrompt(app->photos);
        QTRY_VERIFY(alert.isVisible());
        QCOMPARE(alerts.groupName().text(), QStringLiteral("New Folder With Items"));
        // The message is taken as the second label in the dialog's child order, so a label added
        // before it would shift this index.
        const QString message = alert.findChildren<QLabel*>().at(1)->text();
        QVERIFY2(message.startsWith("2 items will be copied into a new folder"),
                 qPrintable(message));
        QVERIFY2(message.endsWith("Ctrl+Z removes the copies."), qPrintable(message));
        QTest::keyClicks(&alerts.groupName(), " typed over");
        if (QByteArray(how) == "cancel")
            buttonNamed(alert, "Cancel")->click();
        else
            QTest::keyClick(&alerts.groupName(), Qt::Key_Escape);
        QTRY_VERIFY(!alert.isVisible());
        QCOMPARE(model.files().groupPrompt(), std::nullopt);
        settle();
    }
    // Neither way out may have created a folder, so the photo folder still has no subfolders.
    QCOMPARE(QDir(app->dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestWindowFrame::groupAlertCreates() {
    const std::unique_ptr<shell::Launched> app = shell::launch(2);
    QVERIFY(app);
    GalleryModel& model = app->model();
    WindowAlerts& alerts = app->window().frame().alerts();
    QDialog& alert = alerts.groupAlert();

    // A blank name closes the alert; the model says why it made nothing.
    model.files().setGroupPrompt(app->photos);
    QTRY_VERIFY(alert.isVisible());
    alerts.groupName().setText("   ");
    buttonNamed(alert, "Create")->click();
    // The error shows once the model has refused the name. By then the name dialog has to be
    // closed and its prompt cleared, so the two do not stand open together.
    QTRY_VERIFY(alerts.errorAlert().isVisible());
    QVERIFY(!alert.isVisible());
    QCOMPARE(model.files().groupPrompt(), std::nullopt);
    QCOMPARE(alerts.errorAlert().informativeText(),
             QStringLiteral("Folder names can’t be empty or contain “/”."));
    // The error is closed first so that the second prompt starts with no other alert over the
    // window.
    alerts.errorAlert().button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!alerts.errorAlert().isVisible());

    // Return takes the default button, Create.
    model.files().setGroupPrompt(app->photos);
    QTRY_VERIFY(alert.isVisible());
    alerts.groupName().setText("Picks");
    // The key goes to the text field, not to a button: a line edit passes Return on to its dialog,
    // which presses the default button.
    QTest::keyClick(&alerts.groupName(), Qt::Key_Return);
    const QString made = app->dir.filePath("Picks");
    // Copying goes on after the dialog has closed, so each file is awaited by name. The loop after
    // it checks that the originals are still there, which tells a copy from a move.
    for (const QString& photo : app->photos)
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(made + "/" + QFileInfo(photo).fileName()),
                                 10000);
    for (const QString& photo : app->photos)
        QVERIFY(QFileInfo::exists(photo));
    QCOMPARE(model.files().groupPrompt(), std::nullopt);
}

void TestWindowFrame::dropOpensFirstFile() {
    const std::unique_ptr<shell::Launched> app = shell::launch(1);
    QVERIFY(app);
    GalleryModel& model = app->model();
    MainWindow& window = app->window();
    // The dropped photos lie in a folder other than the open one, so a successful drop shows as a
    // new folder and as a step in the history.
    QTemporaryDir other;
    const QStringList photos = shell::makePhotos(other.path(), 3);
    QList<QUrl> urls;
    // The list is reversed so that its first file is photo 2, the last in the folder. Opening
    // photo 2 then proves that the drop's own order decides, which the folder's first photo could
    // not show.
    for (const QString& photo : photos | std::views::reverse)
        urls.append(QUrl::fromLocalFile(photo));
    const auto data = filesData(urls);

    QVERIFY(dragIn(window, *data));
    DropOutline& outline = window.frame().dropOutline();
    QVERIFY(outline.isLit());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&window, &leave);
    QVERIFY(!outline.isLit());

    // The leave ended the first drag, so a new enter is needed before the drop.
    QVERIFY(dragIn(window, *data));
    QVERIFY(drop(window, *data));
    QVERIFY(!outline.isLit());
    QTRY_COMPARE_WITH_TIMEOUT(model.browsing().currentURL(), std::optional(photos.at(2)), 10000);
    // The whole folder is listed in its own order, not in the order of the drop: only the current
    // item comes from the dropped list.
    QCOMPARE(model.browsing().images(), photos);
    QCOMPARE(model.browsing().backHistory(), QStringList{app->dir.path()});
}

void TestWindowFrame::dropRefusesWhatIsNoLocalFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("web address") << "http";
    QTest::newRow("plain text") << "text";
    QTest::newRow("move only") << "move";
}

// Each row breaks one condition: a URL that is not a local file, a local path given as text and
// not as a URL, and a proper local file whose source permits only a move.
void TestWindowFrame::dropRefusesWhatIsNoLocalFile() {
    QFETCH(QString, kind);
    const std::unique_ptr<shell::Launched> app = shell::launch(1);
    QVERIFY(app);
    MainWindow& window = app->window();
    QTemporaryDir other;
    const QStringList photos = shell::makePhotos(other.path(), 1);
    auto data = std::make_unique<QMimeData>();
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    if (kind == "http")
        data->setUrls({QUrl("http://example.com/a.jpg")});
    else if (kind == "text")
        data->setText(photos.first());
    else {
        data->setUrls({QUrl::fromLocalFile(photos.first())});
        actions = Qt::MoveAction;
    }
    QVERIFY(!dragIn(window, *data, actions));
    QVERIFY(!window.frame().dropOutline().isLit());
    // The drop is sent although the drag was refused, so that the drop handler has to turn it down
    // too.
    QVERIFY(!drop(window, *data, actions));
    // A drop that is taken opens on a later turn of the event loop: that turn comes here, and
    // an open would be scanning or done.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!app->model().browsing().isScanning());
    QCOMPARE(app->model().browsing().folder(), std::optional(app->dir.path()));
}

void TestWindowFrame::dragFromInsideLightsNoOutline() {
    const std::unique_ptr<shell::Launched> app = shell::launch(1);
    QVERIFY(app);
    MainWindow& window = app->window();
    QTemporaryDir other;
    const QStringList photos = shell::makePhotos(other.path(), 1);
    const auto data = filesData({QUrl::fromLocalFile(photos.first())});
    // The bytes are empty because the presence of this type is what marks a drag begun inside the
    // application. It sits beside the file URL, so the window still accepts the drag and only the
    // outline stays dark.
    data->setData(DragSession::privateType(), QByteArray());
    QVERIFY(dragIn(window, *data));
    QVERIFY(!window.frame().dropOutline().isLit());
    // Dropped on the window, it opens all the same.
    QVERIFY(drop(window, *data));
    QTRY_COMPARE_WITH_TIMEOUT(app->model().browsing().currentURL(), std::optional(photos.first()),
                              10000);
}

void TestWindowFrame::viewerBackgroundFollowsSetting_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("gray") << "gray" << int(ViewerBackground::gray);
    QTest::newRow("black") << "black" << int(ViewerBackground::black);
    // Matching is case-sensitive, and a value that is not recognised falls back to automatic.
    QTest::newRow("capitalised is unknown") << "Black" << int(ViewerBackground::automatic);
    QTest::newRow("automatic") << "automatic" << int(ViewerBackground::automatic);
}

void TestWindowFrame::viewerBackgroundFollowsSetting() {
    QFETCH(QString, stored);
    QFETCH(int, expected);
    GalleryModel model;
    testing::WindowServicesFixture own;
    MainWindow window(model, own.services());
    // Stored after the window is built and read back without a turn of the event loop, so the pane
    // has to follow a change at once and not only take the setting at its start.
    Settings::current().setValue(viewerBackground::key, stored);
    const QColor shown = window.viewerPane()->palette().color(QPalette::Window);
    QCOMPARE(shown, viewerBackground::color(ViewerBackground(expected), window.palette()));
    // The comparison above takes its expected colour from the same function family the setting
    // names, so one fixed value is checked as well to catch a change in the gray itself.
    if (stored == "gray")
        QCOMPARE(shown, QColor::fromRgbF(0.17f, 0.17f, 0.17f));
}

// Assistive technology names every control a person can reach, in single view and in the grid
// (a scroll bar is named by its role and its list).
void TestWindowFrame::everyControlHasAName() {
    const std::unique_ptr<shell::Launched> app = shell::launch(3);
    QVERIFY(app);
    // Gives the class and object name of each unnamed control, so that a failed comparison with
    // the empty list shows which ones they are.
    const auto unnamed = [&] {
        QStringList found;
        const QWidget& window = app->delegate->window();
        for (QWidget* control : window.findChildren<QWidget*>()) {
            // A scroll bar is a kind of slider too, so it has to be excluded by its own class.
            const bool reachable =
                qobject_cast<QAbstractButton*>(control) ||
                qobject_cast<QAbstractItemView*>(control) || qobject_cast<QLineEdit*>(control) ||
                (qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QScrollBar*>(control));
            // Visibility is judged relative to the window, which leaves out controls inside a
            // hidden parent, such as a view that is not showing.
            if (!reachable || !control->isVisibleTo(&window))
                continue;
            // A control with no accessible interface counts as unnamed, and so does one whose name
            // is only spaces.
            const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
                found.append(control->metaObject()->className() + QStringLiteral(" ") +
                             control->objectName());
        }
        return found;
    };
    QCoreApplication::processEvents();
    QCOMPARE(unnamed(), QStringList());
    app->model().view().setViewMode(ViewMode::grid);
    // The switch to the grid can take a later turn of the event loop. Without this wait the second
    // check could look at the single view again and pass for the wrong reason.
    QTRY_VERIFY(app->delegate->window().findChild<QWidget*>("grid")->isVisible());
    QCOMPARE(unnamed(), QStringList());
}

MORVANE_TEST_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
