/*
 * Puts a GalleryModel into a known situation, builds a CommandState from it and compares the
 * titles, counts and flags, then checks how often CommandStateStore announces a change. Opened
 * owns a temporary folder of photos and a model that has finished loading it; setUp moves that
 * model into a Scene, and settle waits for queued changes to finish. The rows of snapshot_data
 * pair a Scene with the values snapshot expects. The store tests make their store and signal spy
 * only once loading is over, so that late loading can't add to the count.
 */
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "shell_fixtures.h"

#include "ui/commands/command_state_store.h"
#include "ui/commands/commands.h"

#include <QSignalSpy>

// The command state of a model in the situations the commands tell apart, and the store's one
// publication per burst of changes.
namespace {

enum class Scene { nothing, first, last, single, twoOneLiked, twoBothLiked, liked, root, saving };

// A model on a folder of photos, opened and settled.
struct Opened {
    // Order matters here: the photos are written into dir, so it is built first, and it is
    // destroyed last, after the model that has the folder open.
    QTemporaryDir dir;
    QStringList photos;
    GalleryModel model;

    // Until the shown photo has loaded, the state still changes on its own.
    explicit Opened(int count) : photos(shell::makePhotos(dir.path(), count)) {
        model.browsing().open(dir.path());
        // On a timeout QVERIFY marks the test as failed and returns from this constructor only,
        // not from the test that called it.
        QVERIFY(QTest::qWaitFor([&] {
            return !model.browsing().isScanning() && model.browsing().currentURL() &&
                   !model.browsing().isLoadingImage();
        }));
    }
    // Likes run as queued changes; the marks are set at once, the files follow.
    void settle() {
        QVERIFY(QTest::qWaitFor([&] {
            return model.changes().engine().pendingSteps() == 0 && !model.changes().isSaving();
        }));
    }
};

// The scenes that return at once are fully given by the photo count of their row: Opened already
// shows the first photo.
void setUp(Scene scene, Opened& app) {
    GalleryModel& model = app.model;
    const QStringList& photos = app.photos;
    switch (scene) {
    case Scene::nothing:
    case Scene::first:
    case Scene::single:
        return;
    case Scene::last:
        return model.browsing().show(photos.last());
    // The like comes before the selection, so it reaches the current photo alone. In twoBothLiked
    // the order is reversed and one toggle covers both.
    case Scene::twoOneLiked:
        model.likes().toggleLike();
        app.settle();
        return model.browsing().setSelection(QSet<QString>{photos.at(0), photos.at(1)},
                                             photos.at(0));
    case Scene::twoBothLiked:
        model.browsing().setSelection(QSet<QString>{photos.at(0), photos.at(1)}, photos.at(0));
        model.likes().toggleLike();
        return app.settle();
    case Scene::liked:
        model.likes().toggleLike();
        return app.settle();
    case Scene::root:
        model.browsing().open(QStringLiteral("/"));
        // The expected result has no current item, so only the scan is awaited; waiting for a
        // current URL as Opened does would time out.
        QVERIFY(QTest::qWaitFor([&] { return !model.browsing().isScanning(); }));
        return;
    // No settle here: it waits for this very flag to drop.
    case Scene::saving:
        return model.changes().setSaving(true);
    }
}

} // namespace

// Lets a Scene travel in a QVariant, as test columns require. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Scene)

class TestCommandState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void snapshot_data();
    void snapshot();
    void undoTitleNamesTheLastChange();
    void burstPublishesOnce();
    void unchangedFactsPublishNothing();
};

void TestCommandState::init() {
    shell::clearSettings();
}

void TestCommandState::snapshot_data() {
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("likeTitle");
    QTest::addColumn<int>("selectedItemsCount");
    // Current item, previous, next, trash, parent folder.
    QTest::addColumn<QList<bool>>("flags");
    QTest::newRow("nothing opened")
        << Scene::nothing << 0 << "Like" << 0 << QList<bool>{false, false, false, false, false};
    QTest::newRow("first of three")
        << Scene::first << 3 << "Like" << 1 << QList<bool>{true, false, true, true, true};
    QTest::newRow("last of three")
        << Scene::last << 3 << "Like" << 1 << QList<bool>{true, true, false, true, true};
    QTest::newRow("only item") << Scene::single << 1 << "Like" << 1
                               << QList<bool>{true, false, false, true, true};
    // The number counts what the command would change: one of the two is liked already, so one is
    // left. With both liked, the title turns to Unlike and counts two.
    QTest::newRow("two selected, one liked") << Scene::twoOneLiked << 3 << "Like 1 Items" << 2
                                             << QList<bool>{true, false, true, true, true};
    QTest::newRow("two selected, both liked") << Scene::twoBothLiked << 3 << "Unlike 2 Items" << 2
                                              << QList<bool>{true, false, true, true, true};
    QTest::newRow("current liked")
        << Scene::liked << 3 << "Unlike" << 1 << QList<bool>{true, false, true, true, true};
    // The one photo only makes snapshot build an Opened; the scene then leaves that folder for the
    // root, which has no parent.
    QTest::newRow("root folder") << Scene::root << 1 << "Like" << 0
                                 << QList<bool>{false, false, false, false, false};
    // Compared with the first of three, only the trash flag differs.
    QTest::newRow("while saving") << Scene::saving << 3 << "Like" << 1
                                  << QList<bool>{true, false, true, false, true};
}

void TestCommandState::snapshot() {
    QFETCH(Scene, scene);
    QFETCH(int, photos);
    QFETCH(QString, likeTitle);
    QFETCH(int, selectedItemsCount);
    QFETCH(QList<bool>, flags);
    std::unique_ptr<Opened> app;
    // Serves the row with zero photos, where app stays null and no folder is opened.
    GalleryModel idle;
    if (photos > 0) {
        app = std::make_unique<Opened>(photos);
        setUp(scene, *app);
    }
    const CommandState state(app ? app->model : idle);
    QCOMPARE(Commands::get("like").titleFor(state), likeTitle);
    QCOMPARE(state.selectedItemsCount, selectedItemsCount);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    QCOMPARE((QList<bool>{state.hasCurrent(), state.canGoPrevious(), state.canGoNext(),
                          state.canTrash, state.hasParent}),
             flags);
    QCOMPARE(state.isMultiSelection, selectedItemsCount > 1);
    if (scene == Scene::root)
        QVERIFY(state.folder == QStringLiteral("/"));
    if (scene == Scene::nothing) {
        QCOMPARE(state.canEdit, false);
        QCOMPARE(state.hasImages, false);
        QCOMPARE(state.canUndo, false);
    }
}

void TestCommandState::undoTitleNamesTheLastChange() {
    Opened app(2);
    app.model.files().rename(app.photos.first(), QStringLiteral("renamed.jpg"));
    app.settle();
    const CommandState state(app.model);
    QCOMPARE(state.undoTitle, QStringLiteral("Undo Rename"));
    QVERIFY(state.canUndo);
    QCOMPARE(state.redoTitle, QStringLiteral("Redo"));
    QVERIFY(!state.canRedo);
}

void TestCommandState::burstPublishesOnce() {
    Opened app(3);
    CommandStateStore store(app.model);
    QSignalSpy published(&store, &CommandStateStore::published);
    // The last pass has i = 9 and sets true, so the burst ends in a state that differs from the
    // one the store started with.
    for (int i = 0; i < 10; ++i)
        app.model.view().setShowingInspector(i % 2 == 1);
    // Nothing has run the event loop yet, so the store still holds the old state.
    QVERIFY(!store.state().showingInspector);
    QTRY_COMPARE(published.count(), 1);
    // Gives a second publication the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(published.count(), 1);
    QVERIFY(store.state().showingInspector);
    QCOMPARE(store.state(), CommandState(app.model));
}

// Both zoom flags hold at either grid size, so the menus have nothing to change.
void TestCommandState::unchangedFactsPublishNothing() {
    Opened app(3);
    app.model.view().setViewMode(ViewMode::grid);
    app.model.view().setGridSize(160);
    // Made after the grid mode and the size of 160 are set, so neither counts as a change to this
    // store.
    CommandStateStore store(app.model);
    QSignalSpy published(&store, &CommandStateStore::published);
    app.model.view().setGridSize(200);
    app.model.view().setShowingInspector(false);
    QCoreApplication::processEvents();
    QCOMPARE(published.count(), 0);
}

MORVANE_TEST_MAIN(TestCommandState)
#include "test_command_state.moc"
