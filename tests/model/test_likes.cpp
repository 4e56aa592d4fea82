// The like commands on temporary folders: the mark shown at once and taken back on failure,
// batches of a selection, undoing a like whose copy changed, and the liked-only filter.
#include "like_fixtures.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDir>

using namespace changefixtures;
using namespace likefixtures;
using fixtures::readFile;
using fixtures::writeFile;

// The commands mark items at once and do the file work later, so a test looks at the model twice:
// right after the command, and again once drained() has let the queued work finish.
class TestLikes : public QObject {
    Q_OBJECT
private slots:
    // The trash lies outside the temporary folders and would keep files from earlier tests, while
    // the first test expects to find exactly one file in it.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void likeAndUnlikeTheCurrentItem();
    void aFailedRunTakesTheMarkBack_data();
    void aFailedRunTakesTheMarkBack();
    void severalSelectedItemsAreOneBatch_data();
    void severalSelectedItemsAreOneBatch();
    void aBatchIsRefusedWhileBusyOrEmpty_data();
    void aBatchIsRefusedWhileBusyOrEmpty();
    void aLikeWhoseCopyChangedCannotBeUndone();
    void unlikingWithTheFilterOnMovesOn_data();
    void unlikingWithTheFilterOnMovesOn();
    void theLikedOnlyFilter();
    void changesWithoutADestinationUseTheModelsDefault();
};

// Follows one item through like, unlike and undo, checking marks, files, toast and undo stack at
// each stage.
void TestLikes::likeAndUnlikeTheCurrentItem() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});

    model.likes().selectCurrent();
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
    QVERIFY2(!fileops::occupied(opened.liked + "/a.jpg"), "the mark comes before the file work");
    QVERIFY(drained(model));

    QCOMPARE(readFile(opened.liked + "/a.jpg"), QByteArray("a.jpg"));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
    QCOMPARE(model.view().toast()->message, QString("a.jpg → Liked"));
    // A fresh like offers to move the copy elsewhere. The like made by undo at the end has the
    // same message but no such action.
    QCOMPARE(model.view().toast()->action, Toast::Action::relocate(opened.item("a.jpg")));
    QCOMPARE(model.likes().likePulse(), 1);
    QCOMPARE(model.changes().undoStack().size(), 1);
    const Change like = model.changes().undoStack().first();
    QVERIFY(std::holds_alternative<Change::Like>(like.kind));
    // The change carries the folder it was made for, so it does not depend on the destination
    // chosen later.
    QCOMPARE(like.destination, std::optional<QString>(opened.liked));

    model.likes().unlikeCurrent();
    QVERIFY(model.likes().selectedNames().isEmpty());
    QVERIFY(drained(model));

    QCOMPARE(copiesIn(opened.liked), QStringList());
    // Unliking moves the copy to the trash instead of deleting it.
    QCOMPARE(fixtures::listNames(Trash::homeTrash() + "/files"), QStringList({"a.jpg"}));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList());
    QCOMPARE(model.view().toast()->message, QString("Removed from Liked"));
    QCOMPARE(model.view().toast()->systemImage, QString("heart.slash"));
    // The unlike is recorded as a change of its own; it does not take the earlier like off the
    // stack.
    QCOMPARE(model.changes().undoStack().size(), 2);

    // Undoing the unlike likes again, without offering to move that like.
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
    QCOMPARE(model.view().toast()->message, QString("a.jpg → Liked"));
    QVERIFY(!model.view().toast()->action);
}

// The last column holds the marks expected after the failure: none for a failed like, the old mark
// for a failed unlike, and the other folder's marks if that was opened in between.
void TestLikes::aFailedRunTakesTheMarkBack_data() {
    QTest::addColumn<bool>("unlike");
    QTest::addColumn<bool>("advance");
    QTest::addColumn<bool>("otherFolderOpened");
    QTest::addColumn<QStringList>("marksAfter");
    QTest::newRow("like") << false << false << false << QStringList();
    QTest::newRow("like and move on") << false << true << false << QStringList();
    QTest::newRow("unlike of an edited copy") << true << false << false << QStringList({"a.jpg"});
    QTest::newRow("like, another folder opened meanwhile")
        << false << false << true << QStringList({"x.jpg"});
}

void TestLikes::aFailedRunTakesTheMarkBack() {
    QFETCH(bool, unlike);
    QFETCH(bool, advance);
    QFETCH(bool, otherFolderOpened);
    QFETCH(QStringList, marksAfter);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    if (unlike) {
        likeNow(model, opened, {"a.jpg"});
        // The copy now differs from its original, so removing it would lose the edit. The unlike
        // must fail with changedCopy.
        writeFile(opened.liked + "/a.jpg", "edited");
        model.likes().unlikeCurrent();
        QVERIFY(model.likes().selectedNames().isEmpty());
    } else {
        // A plain file where the destination folder should be.
        writeFile(opened.beside("blocked"));
        // No folder can be made where a plain file already stands, so the copy is bound to fail.
        model.likes().setDestination(opened.beside("blocked"));
        model.likes().selectCurrent(advance);
        QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
    }
    // Moving on happens with the mark, before the file work has run or failed.
    QCOMPARE(model.browsing().currentURL(), opened.item(advance ? "b.jpg" : "a.jpg"));
    // 1 in the unlike row, from the like made during set-up, and 0 in the others. A failed run
    // must leave this count as it is.
    const qsizetype recorded = model.changes().undoStack().size();
    QTemporaryDir other;
    // Imitates opening another folder while the work is still queued. Taking back the mark for
    // a.jpg must then leave the new folder's marks untouched.
    if (otherFolderOpened) {
        model.browsing().setFolder(other.path());
        model.likes().setSelectedNames({"x.jpg"});
    }

    QVERIFY(drained(model));

    QVERIFY(model.view().errorMessage());
    QVERIFY(!model.view().toast());
    QCOMPARE(model.changes().undoStack().size(), recorded);
    QCOMPARE(sorted(model.likes().selectedNames()), marksAfter);
    if (unlike) {
        QCOMPARE(*model.view().errorMessage(), galleryErrorMessage(GalleryError::changedCopy));
        QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
    }
}

// The direction depends on the whole selection: it is an unlike only if all selected items are
// liked, otherwise the items not yet liked are liked.
void TestLikes::severalSelectedItemsAreOneBatch_data() {
    QTest::addColumn<QStringList>("likedBefore");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("likedAfter");
    QTest::addColumn<int>("pulses");
    QTest::newRow("none liked") << QStringList() << QStringList({"a.jpg", "c.jpg"})
                                << "Like 2 Items" << QStringList({"a.jpg", "c.jpg"}) << 1;
    // b.jpg is already liked, so the batch holds a.jpg and c.jpg and the label says 2, not 3.
    // d.jpg is outside the selection and keeps its like.
    QTest::newRow("some liked: only the others")
        << QStringList({"b.jpg", "d.jpg"}) << QStringList({"a.jpg", "b.jpg", "c.jpg"})
        << "Like 2 Items" << QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) << 1;
    QTest::newRow("all liked: unlike all")
        << QStringList({"a.jpg", "b.jpg", "c.jpg"}) << QStringList({"a.jpg", "b.jpg", "c.jpg"})
        << "Unlike 3 Items" << QStringList() << 0;
}

void TestLikes::severalSelectedItemsAreOneBatch() {
    QFETCH(QStringList, likedBefore);
    QFETCH(QStringList, selected);
    QFETCH(QString, label);
    QFETCH(QStringList, likedAfter);
    QFETCH(int, pulses);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    likeNow(model, opened, likedBefore);
    const QSet<QString> selection = opened.items(selected);
    model.browsing().setSelection(selection);
    const qsizetype recorded = model.changes().undoStack().size();
    // Only the difference is compared later, so likes made during set-up do not count.
    const int pulseBefore = model.likes().likePulse();

    model.likes().toggleLike();
    // Unlike a single like, a batch shows no mark in advance; the marks change once the files are
    // done.
    QCOMPARE(sorted(model.likes().selectedNames()), likedBefore);
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.view().toast()->message, label);
    // One entry for the whole batch, so a single undo step covers all its items.
    QCOMPARE(model.changes().undoStack().size(), recorded + 1);
    QCOMPARE(Changes::name(model.changes().undoStack().last().kind), label);
    QCOMPARE(sorted(model.likes().selectedNames()), likedAfter);
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), likedAfter);
    QCOMPARE(model.likes().likePulse() - pulseBefore, pulses);
}

void TestLikes::aBatchIsRefusedWhileBusyOrEmpty_data() {
    QTest::addColumn<QString>("busy");
    QTest::newRow("a step queued") << "queued";
    QTest::newRow("scanning") << "scanning";
    QTest::newRow("every selected item hidden by the filter") << "hidden";
}

// Both the like and the trash command must do nothing in these states. The result should be as it
// was after set-up: one recorded like, one copy, nothing trashed.
void TestLikes::aBatchIsRefusedWhileBusyOrEmpty() {
    QFETCH(QString, busy);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    likeNow(model, opened, {"a.jpg"});
    model.browsing().setSelection({opened.item("b.jpg"), opened.item("c.jpg")});
    // The task does nothing, but being in the queue is enough to make the engine busy until
    // drained() runs it.
    if (busy == "queued")
        model.changes().engine().enqueue([]() -> QCoro::Task<> { co_return; });
    model.browsing().setScanning(busy == "scanning");
    // Only a.jpg is liked, so the filter hides b.jpg and c.jpg, and no selected item is left to
    // work on.
    model.browsing().setOnlySelected(busy == "hidden");

    model.likes().toggleLike();
    model.trash();
    QVERIFY(drained(model));

    QCOMPARE(model.changes().undoStack().size(), 1);
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
    QCOMPARE(model.changes().trashedCount(), 0);
}

// When undo meets an edited copy it reports the error and drops the change from both stacks, so it
// cannot be tried again. The edited file and the mark stay.
void TestLikes::aLikeWhoseCopyChangedCannotBeUndone() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg"});
    model.likes().selectCurrent();
    QVERIFY(drained(model));
    writeFile(opened.liked + "/a.jpg", "edited");

    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(*model.view().errorMessage(), galleryErrorMessage(GalleryError::changedCopy));
    QVERIFY(model.changes().undoStack().isEmpty());
    QVERIFY(model.changes().redoStack().isEmpty());
    QCOMPARE(readFile(opened.liked + "/a.jpg"), QByteArray("edited"));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
}

// With the filter on, an unliked item leaves the visible list, so another must become current: the
// next one, or the new last one if there is no next.
void TestLikes::unlikingWithTheFilterOnMovesOn_data() {
    QTest::addColumn<QStringList>("liked");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("filterAfter");
    const QStringList three{"a.jpg", "c.jpg", "d.jpg"};
    QTest::newRow("the next liked item") << three << "c.jpg"
                                         << "d.jpg" << true;
    QTest::newRow("the last item: the new last one") << three << "d.jpg"
                                                     << "c.jpg" << true;
    // No liked item would remain to show, so the filter is switched off and c.jpg can stay
    // current.
    QTest::newRow("the only liked item: filter off") << QStringList({"c.jpg"}) << "c.jpg"
                                                     << "c.jpg" << false;
}

void TestLikes::unlikingWithTheFilterOnMovesOn() {
    QFETCH(QStringList, liked);
    QFETCH(QString, current);
    QFETCH(QString, shown);
    QFETCH(bool, filterAfter);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    likeNow(model, opened, liked);
    model.browsing().setOnlySelected(true);
    model.browsing().setCurrentURL(opened.item(current));

    model.likes().unlikeCurrent();

    // The move happens together with the mark. It is checked again after the file work, which must
    // not move the current item a second time.
    QCOMPARE(model.browsing().currentURL(), opened.item(shown));
    QCOMPARE(model.browsing().onlySelected(), filterAfter);
    QVERIFY(drained(model));
    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.browsing().currentURL(), opened.item(shown));
}

void TestLikes::theLikedOnlyFilter() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});

    // With nothing liked the filter would leave an empty list, so the request is refused with a
    // toast.
    model.browsing().toggleFilter();
    QVERIFY(!model.browsing().onlySelected());
    QCOMPARE(model.view().toast()->message, QString("Nothing liked yet"));

    likeNow(model, opened, {"b.jpg", "c.jpg"});
    model.browsing().setFilter(true);
    QVERIFY(model.browsing().onlySelected());
    // Switching the filter on lands on the first liked item. Switching it off below keeps the
    // current item, since it is still visible.
    QCOMPARE(model.browsing().currentURL(), opened.item("b.jpg"));
    QCOMPARE(model.browsing().visibleImages(),
             QStringList({opened.item("b.jpg"), opened.item("c.jpg")}));

    model.browsing().setCurrentURL(opened.item("c.jpg"));
    model.browsing().setFilter(false);
    QVERIFY(!model.browsing().onlySelected());
    QCOMPARE(model.browsing().currentURL(), opened.item("c.jpg"));

    // Asking for the state it has only leaves the project page.
    model.projects().setProjectPage(ProjectPage{opened.item("a.jpg"), ProjectShelf::visuals});
    model.browsing().setFilter(false);
    QVERIFY(!model.projects().projectPage());
    QVERIFY(!model.browsing().onlySelected());
}

// The store of a change without a destination works in the folder the model picks by default,
// "Liked" here, never in a default of the store's own.
void TestLikes::changesWithoutADestinationUseTheModelsDefault() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg"});
    model.changes().perform(change(Change::Like{}, opened.folder, opened.item("a.jpg")));
    QVERIFY(drained(model));
    QCOMPARE(copiesIn(opened.liked), QStringList({"a.jpg"}));

    // Renaming the original renames its liked copy too, which again needs the right folder: the
    // copy is looked for in "Liked" and must come out as z.jpg.
    model.changes().perform(rename(opened.item("a.jpg"), opened.item("z.jpg")));
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"z.jpg"}));
    QCOMPARE(fixtures::listNames(opened.folder), QStringList({"Liked", "z.jpg"}));
}

MORVANE_TEST_MAIN(TestLikes)
#include "test_likes.moc"
