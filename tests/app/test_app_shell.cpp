/*
 * Drives the real launch code, main window and dialogs under Qt Test, from the path on the command
 * line to the answer a message box gives. Rules that are pure arithmetic, such as the first size
 * and the fitted frame, are called directly with table rows. Tests that need photos start through
 * shell::launch, and dialog tests build a bare window with WindowWithDialogs. Scans, window
 * changes and dialog closing need the event loop, so a waiting check comes before the plain ones
 * that rely on it. The stored settings are shared by the whole process: init() empties them, and
 * the restart tests use them to carry a frame from one window to the next.
 */
#include "model/browsing.h"
#include "model/view_state.h"
#include "shell_fixtures.h"

#include "app/legacy_defaults.h"
#include "support/manual_clock.h"
#include "support/window_services_fixture.h"
#include "ui/viewer/detail_view.h"
#include "ui/window/window_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

using shell::Launched;

namespace {

// The one dialog open now, once it is up.
template <class Dialog> Dialog* openDialog() {
    // Refreshed at each poll, since the dialog may come up only after the event loop has turned.
    Dialog* found = nullptr;
    // A modal widget of another type casts to null and keeps the wait going, so a wrong dialog
    // ends as a timeout. Callers check for null before they use the result.
    const bool up = QTest::qWaitFor([&] {
        found = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        return found && found->isVisible();
    });
    return up ? found : nullptr;
}

// A shown main window and its dialogs.
struct WindowWithDialogs {
    // The order of these members matters: the window takes the model and the services, and the
    // dialogs take the window's address. They are built from the top down and destroyed from the
    // bottom up, so none outlives what it was given.
    GalleryModel model;
    testing::WindowServicesFixture own;
    MainWindow window{model, own.services()};
    WindowDialogs dialogs{&window};

    WindowWithDialogs() { window.show(); }
};

} // namespace

// Qt Test runs these slots in the order declared. One ending in _data fills the table for the slot
// of the same name without the suffix, which then runs once per row.
class TestAppShell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void launchPath_data();
    void launchPath();
    void launchOpensTheFolder();
    void folderIsReadWhileTheWindowIsMade();
    void keysBeforeAnythingShowsAreTheViewers();
    void migratedValuesReachTheModel();
    void handedPathOpensAsNewStep();
    void firstFrameIsCentredDefault();
    void firstSizeFitsTheScreen_data();
    void firstSizeFitsTheScreen();
    void frameSurvivesRestart_data();
    void frameSurvivesRestart();
    void savedFrameIsFittedToItsScreen_data();
    void savedFrameIsFittedToItsScreen();
    void savedFrameLargerThanTheScreenOpensInside();
    void smallestWindowShowsEveryPaneWhole();
    void fullScreenIsMirroredAndEscapeLeavesIt();
    void confirmAnswersOnlyTheConfirmingButton_data();
    void confirmAnswersOnlyTheConfirmingButton();
    void openPanelAnswersOnlyAChoice();
    void aChoiceAnswersEveryWayItCloses_data();
    void aChoiceAnswersEveryWayItCloses();
    void secondDialogIsApplicationModal();
};

// Runs before each row of a table as well as before each plain test, so a frame or a recent folder
// stored by one row can't steer the next.
void TestAppShell::init() {
    shell::clearSettings();
}

void TestAppShell::launchPath_data() {
    // The arguments are a whole command line, the program's name first, so the row "none" still
    // holds one entry. An empty optional means no path to open.
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<std::optional<QString>>("expected");
    // A relative argument is expected as an absolute path from here: started in /work, trip/a.jpg
    // gives /work/trip/a.jpg.
    const QString cwd = QDir::currentPath();
    using Args = QList<QByteArray>;
    QTest::newRow("none") << Args{"morvane"} << std::optional<QString>();
    QTest::newRow("folder") << Args{"morvane", "/photos/trip"}
                            << std::optional<QString>("/photos/trip");
    QTest::newRow("relative") << Args{"morvane", "trip/a.jpg"}
                              << std::optional<QString>(cwd + "/trip/a.jpg");
    // Only the first argument after the program's name counts: a leading hyphen there gives no
    // path, and the next row shows that a path behind it isn't looked for.
    QTest::newRow("hyphen") << Args{"morvane", "-foo"} << std::optional<QString>();
    QTest::newRow("hyphen first, path second")
        << Args{"morvane", "-foo", "/photos"} << std::optional<QString>();
    QTest::newRow("second path ignored")
        << Args{"morvane", "/a", "/b"} << std::optional<QString>("/a");
    QTest::newRow("empty") << Args{"morvane", ""} << std::optional<QString>();
    // The argument is raw UTF-8 bytes and the expected value a decoded string, so the row fails if
    // the bytes are read in a narrower encoding.
    QTest::newRow("non-latin") << Args{"morvane", "/fotoğraflar/çiçek.jpg"}
                               << std::optional<QString>(QStringLiteral("/fotoğraflar/çiçek.jpg"));
    // Read back as text, these bytes would name another file.
    QTest::newRow("not UTF-8") << Args{"morvane", "/photos/\xff\xfe.jpg"}
                               << std::optional<QString>();
}

void TestAppShell::launchPath() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(AppDelegate::launchPath(arguments), expected);
}

void TestAppShell::launchOpensTheFolder() {
    const std::unique_ptr<Launched> app = shell::launch();
    QVERIFY(app);
    GalleryModel& model = app->model();
    // shell::launch returned only once the scan was over, so these can be compared without
    // waiting. The photos were made in name order, which the list of images must keep.
    QCOMPARE(model.browsing().folder(), app->dir.path());
    QCOMPARE(model.browsing().images(), app->photos);
    QCOMPARE(model.browsing().recentFolders(), QStringList{app->dir.path()});
    // The model's view state reaches the window and its dialogs through pointers, which the launch
    // must have set.
    QCOMPARE(model.view().window(), &app->window());
    QVERIFY(model.view().dialogs());
}

// Launched on a folder, its reading has begun when the window is made, which shows it being
// read rather than the page for nothing opened; the first photo then shows as usual.
void TestAppShell::folderIsReadWhileTheWindowIsMade() {
    QTemporaryDir dir;
    // The delegate is made by hand here, because shell::launch waits until the scan has ended and
    // the state under test would be gone.
    const QStringList photos = shell::makePhotos(dir.path(), 2);
    AppDelegate delegate;
    delegate.launch(dir.path());
    // Checked straight after launch(), before the test turns the event loop: a folder of two
    // photos may be read within the first wait.
    QVERIFY(delegate.model().browsing().isScanning());
    const auto* detail = delegate.window().findChild<DetailView*>();
    QVERIFY(detail);
    QCOMPARE(detail->currentPage()->objectName(), QStringLiteral("loading"));
    QTRY_COMPARE(delegate.model().browsing().currentURL(), photos.first());
    // A photo's path can be current before its picture is loaded, so the two are awaited apart,
    // and the page last.
    QTRY_VERIFY(delegate.model().browsing().photo());
    QTRY_COMPARE(detail->currentPage()->objectName(), QStringLiteral("photo"));
}

// The model reads its remembered state while it is made, so the migration must come first.
// Space toggles a focused button: pressed before any photo shows, it reaches the viewer, which
// leaves it, and not the toolbar's first button, which would hide the sidebar.
void TestAppShell::keysBeforeAnythingShowsAreTheViewers() {
    AppDelegate delegate;
    delegate.launch(std::nullopt);
    MainWindow& window = delegate.window();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.viewerPane());
    // With a null widget, Qt Test sends the key to the widget that has the focus, as a real key
    // press would go. The cast chooses between the overloads for widgets and for windows.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    QVERIFY(window.sidebarPane()->isVisible());
}

void TestAppShell::migratedValuesReachTheModel() {
    QTemporaryDir folder;
    Settings::current().remove(LegacyDefaults::markerKey);
    {
        // The inner scope matters: QSettings writes its file at the latest when destroyed, and the
        // file must be on disk before the delegate is made.
        QSettings former(LegacyDefaults::formerFilePath(), QSettings::IniFormat);
        // The list is stored as the text of a JSON array, such as ["/tmp/x"], and must arrive in
        // the model as a list of one folder.
        former.setValue("recentFolders", QStringLiteral("[\"%1\"]").arg(folder.path()));
    }
    // No launch() is called: constructing the delegate alone must migrate the values and then
    // build the model from them.
    AppDelegate delegate;
    QCOMPARE(delegate.model().browsing().recentFolders(), QStringList{folder.path()});
    // init() clears the settings but not this file, which would otherwise stay for later tests to
    // find.
    QFile::remove(LegacyDefaults::formerFilePath());
}

void TestAppShell::handedPathOpensAsNewStep() {
    const std::unique_ptr<Launched> app = shell::launch();
    QVERIFY(app);
    GalleryModel& model = app->model();
    QTemporaryDir other;
    const QStringList photos = shell::makePhotos(other.path(), 2);
    // Minimized first, so that the check below can tell whether the handed path brought the window
    // back.
    app->window().showMinimized();
    // The second photo is handed over, not the first: opening the folder alone would land on the
    // first and prove nothing about the path.
    app->delegate->openHanded(photos.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(model.browsing().currentURL(), photos.at(1), 10000);
    // The launch folder must be the one step back, so the handed path adds to the history rather
    // than replacing it.
    QCOMPARE(model.browsing().backHistory(), QStringList{app->dir.path()});
    QVERIFY(!app->window().isMinimized());
    // Without a path the window only comes forward.
    app->delegate->openHanded(QString());
    QCOMPARE(model.browsing().currentURL(), photos.at(1));
}

void TestAppShell::firstFrameIsCentredDefault() {
    // The windows of the tests before saved their frames.
    Settings::current().remove(MainWindow::frameKey);
    GalleryModel model;
    testing::WindowServicesFixture own;
    MainWindow window(model, own.services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // There is no menu widget where the menu bar lives outside the window; the chrome then adds no
    // height.
    const QWidget* menu = window.menuWidget();
    const QSize chrome(0, menu ? menu->height() : 0);
    QCOMPARE(window.size(), MainWindow::firstSize(window.screen()->availableGeometry().size(),
                                                  window.minimumSizeHint(), chrome));
    QCOMPARE(window.centralWidget()->minimumSize(), QSize(980, 600));
    // Centred as placed; the frame the desktop adds once the window shows may shift it by its
    // own width.
    const QPoint frame = window.geometry().topLeft() - window.frameGeometry().topLeft();
    // The allowance is the left border across and the title bar down. With a border of 4 and a
    // title bar of 30, the centre may be off by 4 and 30 pixels; without a frame it must match
    // exactly.
    const QPoint off = window.geometry().center() - window.screen()->availableGeometry().center();
    QVERIFY(qAbs(off.x()) <= frame.x() && qAbs(off.y()) <= frame.y());
}

// The rows follow one rule: the default content of 1200 by 820 plus the chrome, cut to the free
// area, but never below the minimum. At 960 by 700 the width is cut to 960 and raised again to
// 1000, while the height stays 700.
void TestAppShell::firstSizeFitsTheScreen_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("chrome");
    QTest::addColumn<QSize>("expected");
    const QSize minimum(1000, 660);
    const QSize menuBar(0, 30);
    QTest::newRow("large screen: the default content")
        << QSize(2560, 1400) << QSize() << QSize(1200, 820);
    // The menu bar's 30 pixels come on top of the content's height: 820 + 30 = 850.
    QTest::newRow("large screen: the default content below the menu bar")
        << QSize(2560, 1400) << menuBar << QSize(1200, 850);
    QTest::newRow("laptop: shrunk to fit") << QSize(1100, 700) << menuBar << QSize(1100, 700);
    QTest::newRow("scaled 2.5 times: fits the height, the minimum width")
        << QSize(960, 700) << menuBar << QSize(minimum.width(), 700);
    QTest::newRow("smaller than the minimum: the minimum") << QSize(800, 600) << menuBar << minimum;
}

void TestAppShell::firstSizeFitsTheScreen() {
    QFETCH(QSize, available);
    QFETCH(QSize, chrome);
    // A default QSize is -1 by -1, as in the first row, so it is raised to 0 by 0 and the function
    // gets no negative chrome.
    QTEST(MainWindow::firstSize(available, QSize(1000, 660), chrome.expandedTo({0, 0})),
          "expected");
}

void TestAppShell::frameSurvivesRestart_data() {
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed") << true;
    // A crash, a kill or a logout: the window never closes.
    QTest::newRow("gone without closing") << false;
}

void TestAppShell::frameSurvivesRestart() {
    QFETCH(bool, closed);
    Settings::current().remove(MainWindow::frameKey);
    // Stands in for real time, so the delayed save can be reached without waiting for it.
    testing::ManualClock clock;
    GalleryModel model;
    testing::WindowServicesFixture own;
    // Larger than the 980 by 600 the central widget needs, with 30 and 40 pixels to spare for what
    // surrounds it; a smaller frame would be widened to the minimum and never match.
    const QRect frame(40, 30, 1010, 640);
    {
        MainWindow window(model, own.services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(frame);
        // A window system may apply a new geometry late, so the move must have arrived before the
        // window closes or the clock runs on.
        QTRY_COMPARE(window.geometry(), frame);
        // Two ways to a stored frame: closing the window, or frameSaveDelay passing after the move
        // with no close at all.
        if (closed)
            window.close();
        else
            clock.advance(MainWindow::frameSaveDelay);
    }
    // The first window is destroyed by now, so the frame can't be taken from a live window.
    MainWindow again(model, own.services());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), frame);
}

void TestAppShell::savedFrameIsFittedToItsScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QSize>("expectedMinimum");
    // The free areas: below a 30-pixel panel; a second screen to the right of the first.
    const QRect laptop(0, 30, 1920, 1170);
    const QRect monitor(1920, 0, 2560, 1440);
    const QList<QRect> one{laptop};
    const QList<QRect> two{laptop, monitor};
    // The minimum the window would like. The test also passes a smaller 730 by 420, the least the
    // layout can take, which counts once a screen can't hold this one.
    const QSize minimum(1000, 680);
    QTest::newRow("fits: kept") << QRect(100, 100, 1200, 820) << one << QRect(100, 100, 1200, 820)
                                << minimum;
    QTest::newRow("fits on the second screen: kept")
        << QRect(2200, 300, 1600, 1000) << two << QRect(2200, 300, 1600, 1000) << minimum;
    // 2400 by 1500 exceeds the free 1920 by 1170 both ways, so the result is the free area itself,
    // starting at y 30.
    QTest::newRow("larger than the screen: shrunk into its free area")
        << QRect(-50, -40, 2400, 1500) << one << laptop << minimum;
    QTest::newRow("taller only: shrunk to the height, place kept across")
        << QRect(300, 0, 1200, 1400) << one << QRect(300, 30, 1200, 1170) << minimum;
    // The right edge would lie at 1500 + 1200 = 2700, past 1920, so the left edge moves to 1920 -
    // 1200 = 720.
    QTest::newRow("over the right edge: moved in, size kept")
        << QRect(1500, 200, 1200, 820) << one << QRect(720, 200, 1200, 820) << minimum;
    QTest::newRow("above the top edge: moved down below the panel")
        << QRect(200, -300, 1200, 820) << one << QRect(200, 30, 1200, 820) << minimum;
    // The centre lies near x 2100, beyond the first screen's 1920, so the second screen wins and
    // the left edge moves up to its start.
    QTest::newRow("across two screens: onto the one holding its centre")
        << QRect(1500, 100, 1200, 820) << two << QRect(1920, 100, 1200, 820) << minimum;
    // The centre, near 3000 by 800, is on no screen left. Fitted to the laptop, the left edge
    // becomes 1920 - 1600 = 320 and the top 1200 - 1000 = 200.
    QTest::newRow("on a screen that is gone: onto the primary screen")
        << QRect(2200, 300, 1600, 1000) << one << QRect(320, 200, 1600, 1000) << minimum;
    // The laptop at double scale: 960 by 585 points below the panel.
    const QRect doubled(0, 15, 960, 585);
    // 960 by 585 holds neither the saved size nor the minimum of 1000 by 680. Both shrink to the
    // free area, since a larger minimum would force the window past the screen again.
    QTest::newRow("double scale, saved at single scale: the whole free area, the minimum too")
        << QRect(360, 175, 1200, 850) << QList<QRect>{doubled} << doubled << doubled.size();
    QTest::newRow("double scale, the laptop's monitor gone: onto the laptop, the minimum shrunk")
        << QRect(2200, 300, 1600, 1000) << QList<QRect>{doubled} << doubled << doubled.size();
    // The second screen now spans x 960 to 3520, so the frame's centre near 2800 is on it. The
    // minimum follows the screen chosen, not the smaller laptop beside it.
    QTest::newRow("double scale on the second screen: the minimum kept there")
        << QRect(2200, 300, 1200, 820) << QList<QRect>{doubled, monitor.translated(-960, 0)}
        << QRect(2200, 300, 1200, 820) << minimum;
    // The shrinking stops at 730 by 420: on 640 by 400 the window runs 90 pixels past the right
    // edge and 20 past the bottom, with its top left corner still in reach.
    QTest::newRow("screen smaller than the layout needs: that, top left on the screen")
        << QRect(0, 0, 1200, 820) << QList<QRect>{QRect(0, 0, 640, 400)} << QRect(0, 0, 730, 420)
        << QSize(730, 420);
}

void TestAppShell::savedFrameIsFittedToItsScreen() {
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, screens);
    // Takes the screens as plain rectangles, so layouts this machine doesn't have can be tested.
    const MainWindow::FrameFit fit =
        MainWindow::fittedFrame(frame, screens, QSize(1000, 680), QSize(730, 420));
    QTEST(fit.frame, "expected");
    QTEST(fit.minimum, "expectedMinimum");
}

// The whole path of a launch: the frame read back from the settings, then fitted.
void TestAppShell::savedFrameLargerThanTheScreenOpensInside() {
    Settings::current().remove(MainWindow::frameKey);
    GalleryModel model;
    testing::WindowServicesFixture own;
    {
        MainWindow window(model, own.services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        // Pushes each edge outward: 300 left, 200 up, 900 right and 700 down, which makes the
        // window 1200 wider and 900 taller than the free area.
        window.setGeometry(screen.adjusted(-300, -200, 900, 700));
        // Makes sure the window really sticks out before its frame is saved; had it been held
        // inside, the reopening below would prove nothing.
        QTRY_VERIFY(!screen.contains(window.frameGeometry()));
        window.close();
    }
    MainWindow again(model, own.services());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // Compared with its decoration, unlike in frameSurvivesRestart: title bar and borders must fit
    // in the free area too.
    QCOMPARE(again.frameGeometry(), again.screen()->availableGeometry());
}

void TestAppShell::smallestWindowShowsEveryPaneWhole() {
    const std::unique_ptr<Launched> app = shell::launch();
    QVERIFY(app);
    MainWindow& window = app->window();
    // The inspector must be open for this test, as it takes its share of the width from the other
    // panes.
    app->model().view().setShowingInspector(true);
    QTRY_VERIFY(window.inspectorPane()->isVisible());
    // Qt raises a size below the minimum to the minimum, so this asks for the smallest window
    // there is.
    window.resize(1, 1);
    QTRY_COMPARE(window.size(), window.minimumSize());
    QCOMPARE(window.centralWidget()->size(), window.centralWidget()->minimumSize());
    auto* filmstrip = window.findChild<QWidget*>(QStringLiteral("filmstrip"));
    QVERIFY(filmstrip);
    for (QWidget* pane :
         {window.sidebarPane(), window.viewerPane(), window.inspectorPane(), filmstrip}) {
        QTRY_VERIFY(pane->isVisible());
        // A function rather than a value, so each retry and the failure message measure the pane
        // anew. The position is mapped to the window because panes may be nested in other widgets.
        const auto inWindow = [&] {
            return QRect(pane->mapTo(&window, QPoint(0, 0)), pane->size());
        };
        // The columns make room for the inspector in a layout pass of their own.
        QTRY_VERIFY2(window.rect().contains(inWindow()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(pane->objectName())
                                    .arg(inWindow().x())
                                    .arg(inWindow().y())
                                    .arg(inWindow().width())
                                    .arg(inWindow().height())
                                    .arg(window.width())
                                    .arg(window.height())));
    }
}

void TestAppShell::fullScreenIsMirroredAndEscapeLeavesIt() {
    const std::unique_ptr<Launched> app = shell::launch();
    QVERIFY(app);
    GalleryModel& model = app->model();
    app->window().showFullScreen();
    // Full screen was set on the window, not on the model, so the model can only know it by
    // following the window's state.
    QTRY_VERIFY(model.view().isFullScreen());
    QTest::keyClick(&app->window(), Qt::Key_Escape);
    QTRY_VERIFY(!app->window().isFullScreen());
    QVERIFY(!model.view().isFullScreen());
}

void TestAppShell::confirmAnswersOnlyTheConfirmingButton_data() {
    QTest::addColumn<QString>("how");
    // How often the callback runs. It carries no value, so a dismissal shows only as no call at
    // all.
    QTest::addColumn<int>("answers");
    QTest::newRow("confirm") << "confirm" << 1;
    QTest::newRow("cancel") << "cancel" << 0;
    QTest::newRow("escape") << "escape" << 0;
    QTest::newRow("close") << "close" << 0;
}

void TestAppShell::confirmAnswersOnlyTheConfirmingButton() {
    QFETCH(QString, how);
    QFETCH(int, answers);
    WindowWithDialogs shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    WindowDialogs& dialogs = shown.dialogs;
    int confirmed = 0;
    // Returns while the box is still open, which lets the test go on to find and answer it; the
    // answer comes later through the callback.
    dialogs.confirm({"Undo all likes?", "Details", "Cancel", "Undo All", true},
                    [&] { ++confirmed; });
    QMessageBox* box = openDialog<QMessageBox>();
    QVERIFY(box);
    QVERIFY(dialogs.isShowingDialog());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), QStringLiteral("Undo all likes?"));
    // The cancelling button is the default, so a hasty Return doesn't undo anything.
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
    // Turns null when the box is deleted, which the plain pointer wouldn't show.
    const QPointer<QMessageBox> watched = box;
    if (how == "confirm" || how == "cancel") {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == (how == "confirm" ? "Undo All" : "Cancel"))
                button->click();
        }
    } else if (how == "escape") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        box->close();
    }
    // Awaits the deletion, not just the hiding, before counting, so a late or second call of the
    // callback while closing is counted too.
    QTRY_VERIFY(!watched);
    QCOMPARE(confirmed, answers);
    QVERIFY(!dialogs.isShowingDialog());
}

void TestAppShell::aChoiceAnswersEveryWayItCloses_data() {
    QTest::addColumn<QString>("how");
    // What the callback must receive: true only for the second button. Each way of dismissing the
    // box counts as the first, the choice that keeps things as they are.
    QTest::addColumn<bool>("second");
    QTest::newRow("first") << "Keep" << false;
    QTest::newRow("second") << "Use" << true;
    QTest::newRow("Return") << "return" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("closed") << "close" << false;
}

void TestAppShell::aChoiceAnswersEveryWayItCloses() {
    QFETCH(QString, how);
    WindowWithDialogs shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    // Escape and the window's close button answer too: a rename waits for the answer.
    QList<bool> answers;
    shown.dialogs.choose({"Change it?", "Details", "Keep", "Use"},
                         [&](bool second) { answers.append(second); });
    QMessageBox* box = openDialog<QMessageBox>();
    QVERIFY(box);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->informativeText(), QStringLiteral("Details"));
    const QPointer<QMessageBox> watched = box;
    if (how == "return")
        QTest::keyClick(box, Qt::Key_Return);
    else if (how == "escape")
        QTest::keyClick(box, Qt::Key_Escape);
    else if (how == "close")
        box->close();
    else
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == how)
                button->click();
        }
    QTRY_VERIFY(!watched);
    QFETCH(bool, second);
    // The list checks the number of answers along with the value: none or two would fail as well
    // as a wrong one.
    QCOMPARE(answers, QList<bool>{second});
}

void TestAppShell::openPanelAnswersOnlyAChoice() {
    WindowWithDialogs shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    WindowDialogs& dialogs = shown.dialogs;
    QTemporaryDir folder;
    const QStringList photos = shell::makePhotos(folder.path(), 2);
    // One entry per call, each with the paths chosen, so no answer and an answer without paths
    // stay distinct.
    QList<QStringList> answers;
    Dialogs::OpenPanel panel;
    panel.message = "Choose one photo; the rest of its folder opens with it.";
    panel.startFolder = folder.path();

    dialogs.open(panel, [&](const QStringList& chosen) { answers.append(chosen); });
    QFileDialog* dialog = openDialog<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->reject();
    // The rejected dialog must be gone before the next opens, or openDialog could find the old one
    // again.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(answers.isEmpty());

    dialogs.open(panel, [&](const QStringList& chosen) { answers.append(chosen); });
    dialog = openDialog<QFileDialog>();
    QVERIFY(dialog);
    dialog->selectFile(photos.at(1));
    // QFileDialog::accept() is protected, so it is called through the base class, where it is
    // public; being virtual, it still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    QTRY_COMPARE(answers, QList<QStringList>{{photos.at(1)}});
}

void TestAppShell::secondDialogIsApplicationModal() {
    WindowWithDialogs shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    WindowDialogs& dialogs = shown.dialogs;
    // Stays open on purpose: the modality of the next dialog depends on one being up already.
    dialogs.confirm({"First", {}, "Cancel", "OK", false}, [] {});
    QMessageBox* first = openDialog<QMessageBox>();
    QVERIFY(first);
    Dialogs::OpenPanel panel;
    panel.chooseFiles = false;
    panel.chooseFolders = true;
    dialogs.open(panel, [](const QStringList&) {});
    // The newest modal widget is the active one, so this finds the panel although the message box
    // is still open beneath it.
    QFileDialog* second = openDialog<QFileDialog>();
    QVERIFY(second);
    // A dialog on its own blocks just its window, as the tests above check; one opened over
    // another must block the whole application.
    QCOMPARE(second->windowModality(), Qt::ApplicationModal);
    QCOMPARE(second->fileMode(), QFileDialog::Directory);
    // Closed newest first, since the panel blocks the message box under it.
    second->reject();
    first->reject();
}

MORVANE_TEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
