/*
 * Sends key presses, clicks and scrolls to a launched application and reads from its model what
 * they did. Each test gets its own application from init and gives it up in cleanup, so m_app is
 * the only state the methods share. The helpers press and scroll deliver events flagged as
 * spontaneous, and fill puts a real widget into a pane so that focus and clicks have a target.
 * Several tests first give the model a state in which two reactions are possible, then check that
 * just one happened.
 */
#include "model/browsing.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "shell_fixtures.h"

#include "app/video_layer.h"
#include "core/selection_store.h"
#include "model/fake_open_video.h"
#include "platform/paths.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

using shell::Launched;

namespace {

// For a photo /x/a.jpg this gives /x/Liked/a.jpg.
QString likedCopy(const QString& photo) {
    return paths::appending(paths::parent(photo),
                            QStringLiteral("Liked/") + paths::lastComponent(photo));
}

// A key as the window system sends it, held down (auto-repeating) or not.
void press(QWidget* widget, Qt::Key key, bool repeat = false,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Unlike keyClick, simulateEvent takes the repeat flag. The text is empty, so a key sent this
    // way types no character into a field.
    QTest::simulateEvent(widget, true, key, modifiers, QString(), repeat);
    QTest::simulateEvent(widget, false, key, modifiers, QString(), repeat);
}

// A scroll over the window at the point, in pixels (a touchpad) or in wheel angles.
void scroll(QWidget& window, QPoint at, QPoint pixels, QPoint angles) {
    // childAt returns null where no child lies, so the point must be over a child widget of the
    // window.
    QWidget* target = window.childAt(at);
    const QPointF global = window.mapToGlobal(QPointF(at));
    QWheelEvent event(target->mapFromGlobal(global), global, pixels, angles, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes through notify directly because sendEvent would clear the spontaneous flag
    // again.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// The layout makes the pane the parent of the child, so the pane deletes it. The child is returned
// for the caller to cast back to its own type.
QWidget* fill(QWidget* pane, QWidget* child) {
    // The viewer pane already lays out its own content.
    QLayout* layout = pane->layout() ? pane->layout() : new QVBoxLayout(pane);
    layout->addWidget(child);
    return child;
}

} // namespace

class TestEventMonitors : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void spaceLikesAndAdvances();
    void arrowsNavigate();
    void escapeClearsMultiSelection();
    void returnRenamesOnceWhileHeld();
    void returnInGridShowsTheItemOnce();
    void textFieldKeepsItsKeys();
    void tableKeysBeatMenuShortcuts();
    void clickInSidebarListRenamesThere();
    void scrollPansZoomedPhoto();
    void videoKeysReadTheOpenVideo();

private:
    std::unique_ptr<Launched> m_app;
};

void TestEventMonitors::init() {
    shell::clearSettings();
    m_app = shell::launch();
    QVERIFY(m_app);
}

// Ends the application before the next init. Without this, the assignment there would launch a new
// one while the old one still existed.
void TestEventMonitors::cleanup() {
    m_app.reset();
}

void TestEventMonitors::spaceLikesAndAdvances() {
    GalleryModel& model = m_app->model();
    const QStringList& photos = m_app->photos;
    press(&m_app->window(), Qt::Key_Space);
    QCOMPARE(model.browsing().currentURL(), photos.at(1));
    QVERIFY(model.likes().selectedNames().contains(QStringLiteral("a.jpg")));
    // The mark is set at once but the copy is made later, so the file has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(likedCopy(photos.first())), 10000);
    QCOMPARE(fixtures::readFile(likedCopy(photos.first())), fixtures::readFile(photos.first()));
    // A held Space likes nothing more.
    press(&m_app->window(), Qt::Key_Space, true);
    QCOMPARE(model.browsing().currentURL(), photos.at(1));
    // The held key has neither liked b.jpg nor moved on to the third photo.
    QCOMPARE(model.likes().selectedNames().size(), 1);
}

void TestEventMonitors::arrowsNavigate() {
    GalleryModel& model = m_app->model();
    const QStringList& photos = m_app->photos;
    press(&m_app->window(), Qt::Key_Right);
    press(&m_app->window(), Qt::Key_Right);
    QCOMPARE(model.browsing().currentURL(), photos.at(2));
    press(&m_app->window(), Qt::Key_Left);
    QCOMPARE(model.browsing().currentURL(), photos.at(1));
    // Shift-arrows are left to the views (they extend selections there).
    press(&m_app->window(), Qt::Key_Right, false, Qt::ShiftModifier);
    QCOMPARE(model.browsing().currentURL(), photos.at(1));
}

void TestEventMonitors::escapeClearsMultiSelection() {
    GalleryModel& model = m_app->model();
    const QStringList& photos = m_app->photos;
    // The second argument names the current photo. Escape shrinks the selection to that one and
    // doesn't empty it.
    model.browsing().setSelection(QSet<QString>{photos.at(0), photos.at(2)}, photos.at(0));
    QVERIFY(model.browsing().isMultiSelection());
    press(&m_app->window(), Qt::Key_Escape);
    QCOMPARE(model.browsing().selection(), QSet<QString>{photos.at(0)});
}

void TestEventMonitors::returnRenamesOnceWhileHeld() {
    GalleryModel& model = m_app->model();
    press(&m_app->window(), Qt::Key_Return);
    QCOMPARE(model.files().renaming(), m_app->photos.first());
    QVERIFY(!model.files().renamingInSidebar());
    // Ends the rename without a new name. The state is then as it was before the first Return, so
    // only the repeat flag keeps the next two presses from starting another rename.
    model.files().finishRename(m_app->photos.first(), std::nullopt);
    press(&m_app->window(), Qt::Key_Return, true);
    press(&m_app->window(), Qt::Key_Return, true);
    QCOMPARE(model.files().renaming(), std::nullopt);
}

void TestEventMonitors::returnInGridShowsTheItemOnce() {
    GalleryModel& model = m_app->model();
    model.view().setViewMode(ViewMode::grid);
    // With two columns, Down moves by two items, from index 0 to index 2.
    model.view().setGridColumns(2);
    press(&m_app->window(), Qt::Key_Down);
    QCOMPARE(model.browsing().currentURL(), m_app->photos.at(2));
    press(&m_app->window(), Qt::Key_Return);
    QCOMPARE(model.view().viewMode(), ViewMode::single);
    // The same long press now arrives in the single view, where a fresh Return would start a
    // rename.
    press(&m_app->window(), Qt::Key_Return, true);
    QCOMPARE(model.files().renaming(), std::nullopt);
}

void TestEventMonitors::textFieldKeepsItsKeys() {
    GalleryModel& model = m_app->model();
    auto* field = static_cast<QLineEdit*>(fill(m_app->window().viewerPane(), new QLineEdit));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // Each of these characters means something to the key table outside a field: c, Space, zero
    // and plus.
    QTest::keyClicks(field, QStringLiteral("c 0+"));
    press(field, Qt::Key_Left);
    press(field, Qt::Key_Return);
    press(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QStringLiteral("c 0+"));
    // Four characters leave the cursor at 4 and the Left key moves it to 3, which shows that the
    // field itself got the arrow.
    QCOMPARE(field->cursorPosition(), 3);
    QCOMPARE(model.browsing().currentURL(), m_app->photos.first());
    QVERIFY(model.likes().selectedNames().isEmpty());
    QCOMPARE(model.files().renaming(), std::nullopt);
}

void TestEventMonitors::tableKeysBeatMenuShortcuts() {
    GalleryModel& model = m_app->model();
    auto* next = new QAction(&m_app->window());
    // F12: a key no command of the menus holds, else the two would be ambiguous.
    next->setShortcuts({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_F12)});
    m_app->window().addAction(next);
    int fired = 0;
    connect(next, &QAction::triggered, this, [&] { ++fired; });
    // Right is claimed twice, by the key table and by the action above. The photo moves and the
    // action stays silent, so the table comes first.
    QTest::keyClick(&m_app->window(), Qt::Key_Right);
    QCOMPARE(model.browsing().currentURL(), m_app->photos.at(1));
    QCOMPARE(fired, 0);
    // A key the table leaves alone still reaches the menus.
    QTest::keyClick(&m_app->window(), Qt::Key_F12);
    QCOMPARE(fired, 1);
}

void TestEventMonitors::clickInSidebarListRenamesThere() {
    GalleryModel& model = m_app->model();
    MainWindow& window = m_app->window();
    auto* tree = static_cast<QTreeView*>(fill(window.sidebarPane(), new QTreeView));
    auto* rows = new QStandardItemModel(tree);
    rows->appendRow(new QStandardItem(QStringLiteral("b.jpg")));
    tree->setModel(rows);
    // A click at a fixed point needs a viewport that has already been laid out.
    QTRY_VERIFY(tree->isVisible() && tree->viewport()->height() > 0);
    // The file selected in the sidebar is the second photo while the viewer shows the first, so
    // the path being renamed tells which of the two Return chose.
    model.view().setSidebarSelectedFile(m_app->photos.at(1));
    model.view().setSidebarSelectedRow(QStringLiteral("locations|/x"));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QVERIFY(model.view().sidebarFocused());
    QCOMPARE(QApplication::focusWidget(), tree);
    press(&window, Qt::Key_Return);
    QCOMPARE(model.files().renaming(), m_app->photos.at(1));
    QVERIFY(model.files().renamingInSidebar());
    QCOMPARE(model.files().renamingRow(), QStringLiteral("locations|/x"));

    // Closes the first rename, so that the next check can only see one started by the second
    // Return.
    model.files().finishRename(m_app->photos.at(1), std::nullopt);
    QTest::mouseClick(window.viewerPane(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!model.view().sidebarFocused());
    // The click has cleared the model's sidebarFocused; this takes the keyboard focus off the tree
    // as well.
    window.viewerPane()->setFocus();
    press(&window, Qt::Key_Return);
    QCOMPARE(model.files().renaming(), m_app->photos.first());
    QVERIFY(!model.files().renamingInSidebar());
}

void TestEventMonitors::scrollPansZoomedPhoto() {
    GalleryModel& model = m_app->model();
    MainWindow& window = m_app->window();
    // The pan is tested on a loaded photo, and loading goes on after launch.
    QTRY_VERIFY_WITH_TIMEOUT(model.browsing().photo() != nullptr, 10000);
    QWidget* viewer = window.viewerPane();
    // The frame is in window coordinates, the same ones scroll takes for its point.
    const QRect canvas(viewer->mapTo(&window, QPoint(0, 0)), viewer->size());
    model.view().setCanvasFrame(canvas);
    model.view().setCanvasSize(canvas.size());
    const QPoint inside = canvas.center();
    const QPoint outside = window.sidebarPane()->geometry().center();

    // Before any zoom is set, a scroll over the photo leaves the pan at zero.
    scroll(window, inside, QPoint(0, 10), QPoint(0, 120));
    QCOMPARE(model.view().pan(), QSizeF(0, 0));

    model.view().setZoom(3);
    // The event carries both pixels and angles, and the pixels win: the pan becomes 4 and 10, with
    // nothing added for the angle of 120.
    scroll(window, inside, QPoint(4, 10), QPoint(0, 120));
    QCOMPARE(model.view().pan(), QSizeF(4, 10));
    // Without pixels a tenth of the angle counts: -120 gives -12 and 240 gives 24, so the pan goes
    // from (4, 10) to (-8, 34).
    scroll(window, inside, QPoint(), QPoint(-120, 240));
    QCOMPARE(model.view().pan(), QSizeF(4 - 12, 10 + 24));
    scroll(window, outside, QPoint(0, 10), QPoint(0, 120));
    QCOMPARE(model.view().pan(), QSizeF(4 - 12, 10 + 24));
}

// The table reads the open video through the model: its rows are the model's commands, and what
// only the player does goes to the video layer's keys, installed with the rest of the layer.
void TestEventMonitors::videoKeysReadTheOpenVideo() {
    FakeVideoLayer videos;
    QList<int> performed;
    VideoLayer layer;
    layer.openVideo = videos.maker();
    layer.keys = [&performed](GalleryModel&, KeyTable::KeyAction action) {
        performed.append(int(action));
    };
    // Has to come before the video is shown, so that opening it goes through the fake's maker; the
    // count of one made below confirms it.
    m_app->delegate->install(layer);
    const QString video = m_app->dir.filePath("v.mp4");
    fixtures::writeFile(video);
    m_app->model().browsing().show(video);
    QCOMPARE(videos.made.size(), 1);
    FakeOpenVideo& open = *videos.made.first();

    // A cut start and a selected segment hold together, so the first Escape must clear the cut
    // alone and leave the segment to the second.
    open.setCutStart(1.5);
    open.selectSegment(QUuid::createUuid());
    press(&m_app->window(), Qt::Key_Escape);
    QVERIFY(!open.cutStart());
    QVERIFY(open.selectedSegment());
    press(&m_app->window(), Qt::Key_Escape);
    QVERIFY(!open.selectedSegment());
    open.selectAudio(QUuid::createUuid());
    press(&m_app->window(), Qt::Key_Escape);
    QVERIFY(!open.selectedAudio());
    press(&m_app->window(), Qt::Key_Return);
    QVERIFY(m_app->model().editing().isEditingVideo());
    // Opening the editor on a video that had no project has made one.
    QCOMPARE(m_app->model().projects().projects().size(), 1);
    press(&m_app->window(), Qt::Key_Escape);
    QVERIFY(!m_app->model().editing().isEditingVideo());
    // C splits the edit at the playhead, which opens the editor again.
    m_app->model().browsing().setFolder(m_app->dir.path());
    (void)open.apply(EditState::whole(10), true);
    // The edit covers 10 and the playhead stands inside it at 4, so the split leaves two segments.
    open.movePlayhead(4);
    press(&m_app->window(), Qt::Key_C);
    QCOMPARE(open.edit().segments.size(), 2);
    QVERIFY(m_app->model().editing().isEditingVideo());
    press(&m_app->window(), Qt::Key_Space);
    using KeyTable::KeyAction;
    // Only Space reached the layer's keys. Escape, Return and C were carried out without them, or
    // they would be in this list too.
    QCOMPARE(performed, QList<int>{int(KeyAction::togglePlay)});
}

MORVANE_TEST_MAIN(TestEventMonitors)
#include "test_event_monitors.moc"
