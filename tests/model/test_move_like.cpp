// Moving one like to another folder: the like, its history entry and the destination follow; a
// move that fails leaves both folders as they were.
#include "like_fixtures.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "platform/settings.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDir>

using namespace changefixtures;
using namespace likefixtures;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

// Finds where the history says an item's like went, taking the oldest matching entry. An entry may
// have no destination, so a missing entry gives the text "no entry" instead of nullopt, and the
// two cannot be mistaken for each other.
std::optional<QString> destinationOfLike(const GalleryModel& model, const QString& item) {
    for (const Change& entry : model.changes().undoStack()) {
        if (std::holds_alternative<Change::Like>(entry.kind) && entry.source == item)
            return entry.destination;
    }
    return QString("no entry");
}

} // namespace

class TestMoveLike : public QObject {
    Q_OBJECT
private slots:
    // The Trash and the saved destinations outlive a model, and the tests check both, so each test
    // and data row starts without them.
    void init() {
        QDir(Trash::homeTrash()).removeRecursively();
        Settings::current().remove("destinations");
    }
    void theLikeItsEntryAndTheDestinationMove();
    void aFailedMoveLeavesNothingBehind_data();
    void aFailedMoveLeavesNothingBehind();
    void relocatingIsRefused_data();
    void relocatingIsRefused();
    void anotherFolderOpenedMeanwhileKeepsItsDestination();
};

void TestMoveLike::theLikeItsEntryAndTheDestinationMove() {
    GalleryModel model;
    RecordingDialogs dialogs(model);
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    // b.jpg is liked first and a.jpg after it, so a.jpg's entry is on top of the history for the
    // undo at the end, and b.jpg shows what happens to a like that is not moved.
    likeNow(model, opened, {"b.jpg"});
    model.likes().selectCurrent();
    QVERIFY(drained(model));
    const QString moved = opened.beside("Moved");
    dialogs.answer = {moved};

    model.likes().relocateLike(opened.item("a.jpg"));
    // Checked before the queue is drained: the message has to go during the call itself, not when
    // the move is done.
    QVERIFY2(!model.view().toast(), "the like's message goes when the panel opens");
    QCOMPARE(dialogs.panels.size(), 1);
    QCOMPARE(dialogs.panels.first().message,
             QString("“a.jpg” will move to this folder, and later likes will go there too."));
    QCOMPARE(dialogs.panels.first().prompt, QString("Move"));
    QCOMPARE(dialogs.panels.first().startFolder, opened.folder);
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(copiesIn(moved), QStringList({"a.jpg"}));
    QCOMPARE(likedOnDisk(opened.folder, moved), QStringList({"a.jpg"}));
    QCOMPARE(copiesIn(opened.liked), QStringList({"b.jpg"}));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"b.jpg"}));
    // The copy in the old folder is put in the Trash rather than deleted outright.
    QCOMPARE(fixtures::listNames(Trash::homeTrash() + "/files"), QStringList({"a.jpg"}));
    QCOMPARE(model.likes().destination(), std::optional<QString>(moved));
    QCOMPARE(model.likes().recentDestinations().first(), moved);
    QCOMPARE(model.view().toast()->message, QString("a.jpg → Moved"));
    QCOMPARE(model.view().toast()->systemImage, QString("folder"));
    QVERIFY(!model.view().toast()->action);
    // The likes shown are those of the current destination. b.jpg is still liked in the old
    // folder, as its record above shows, but no longer appears here.
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
    QCOMPARE(destinationOfLike(model, opened.item("a.jpg")), std::optional<QString>(moved));
    QCOMPARE(destinationOfLike(model, opened.item("b.jpg")), std::optional<QString>(opened.liked));

    // A second move starts from the place the first one wrote into the entry, and the entry must
    // follow again.
    const QString again = opened.beside("Again");
    dialogs.answer = {again};
    model.likes().relocateLike(opened.item("a.jpg"));
    QVERIFY(drained(model));
    QCOMPARE(copiesIn(moved), QStringList());
    QCOMPARE(destinationOfLike(model, opened.item("a.jpg")), std::optional<QString>(again));

    // Undoes the like, not the move: the copy is removed from the last folder, which works only
    // because the entry was kept up to date.
    model.changes().undo();
    QVERIFY(drained(model));
    QVERIFY(!model.view().errorMessage());
    QCOMPARE(copiesIn(again), QStringList());
    QCOMPARE(likedOnDisk(opened.folder, again), QStringList());
}

// "copiesThere" is what the new folder must hold after the failure: nothing the move added, but
// also everything that was there before.
void TestMoveLike::aFailedMoveLeavesNothingBehind_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("copiesThere");
    QTest::newRow("the old copy was edited") << "edited" << QStringList();
    QTest::newRow("the old copy was edited, the new folder had the file already")
        << "identical there" << QStringList({"a.jpg"});
    QTest::newRow("the new folder is a plain file") << "blocked" << QStringList();
}

void TestMoveLike::aFailedMoveLeavesNothingBehind() {
    QFETCH(QString, situation);
    QFETCH(QStringList, copiesThere);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg"});
    model.likes().selectCurrent();
    QVERIFY(drained(model));
    const QString target = opened.beside("Target");
    // A plain file at the target's path means that no folder can be made there. In the other rows
    // the old copy no longer has the content that was recorded for it, so the move must refuse to
    // take it away.
    if (situation == "blocked") {
        writeFile(target, "a file");
    } else {
        writeFile(opened.liked + "/a.jpg", "edited");
        if (situation == "identical there")
            writeFile(target + "/a.jpg", "a.jpg");
    }

    // Called directly with both folders, without the panel that relocateLike() opens first.
    model.likes().moveLike(opened.item("a.jpg"), opened.liked, target);
    QVERIFY(drained(model));

    QVERIFY(model.view().errorMessage());
    if (situation != "blocked")
        QCOMPARE(*model.view().errorMessage(), galleryErrorMessage(GalleryError::changedCopy));
    QCOMPARE(copiesIn(target), copiesThere);
    QCOMPARE(likedOnDisk(opened.folder, target), QStringList());
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
    QVERIFY(fileops::occupied(opened.liked + "/a.jpg"));
    // Still unset, as before the move: the failed target must become neither the destination nor a
    // recent one.
    QCOMPARE(model.likes().destination(), std::nullopt);
    QVERIFY(model.likes().recentDestinations().isEmpty());
    QCOMPARE(destinationOfLike(model, opened.item("a.jpg")), std::optional<QString>(opened.liked));
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
    if (situation == "identical there")
        QCOMPARE(readFile(target + "/a.jpg"), QByteArray("a.jpg"));
}

// "panels" is how many folder panels may open. An item that is not liked is refused before asking,
// the other two only after the answer.
void TestMoveLike::relocatingIsRefused_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("panels");
    QTest::newRow("the item is not liked") << "not liked" << 0;
    QTest::newRow("the panel is cancelled") << "cancelled" << 1;
    QTest::newRow("the current destination is picked") << "same" << 1;
}

void TestMoveLike::relocatingIsRefused() {
    QFETCH(QString, situation);
    QFETCH(int, panels);
    GalleryModel model;
    RecordingDialogs dialogs(model);
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    likeNow(model, opened, {"a.jpg"});
    // The slash at the end makes the path differ as text while naming the same folder, which must
    // still count as no change. In the other rows the answer stays empty, which stands for a
    // cancelled panel.
    if (situation == "same")
        dialogs.answer = {opened.liked + "/"};

    model.likes().relocateLike(opened.item(situation == "not liked" ? "b.jpg" : "a.jpg"));

    QCOMPARE(dialogs.panels.size(), panels);
    // Nothing was queued, so the state can be checked right away without draining.
    QCOMPARE(model.changes().engine().pendingSteps(), 0);
    QCOMPARE(model.likes().destination(), std::nullopt);
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
}

void TestMoveLike::anotherFolderOpenedMeanwhileKeepsItsDestination() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg"});
    likeNow(model, opened, {"a.jpg"});
    const QString target = opened.beside("Target");

    model.likes().moveLike(opened.item("a.jpg"), opened.liked, target);
    QTemporaryDir elsewhere;
    // The move is queued but has not run yet, so it finishes while another folder is open.
    model.browsing().setFolder(elsewhere.path());
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(likedOnDisk(opened.folder, target), QStringList({"a.jpg"}));
    // The like still moves on disk and in the history, but the target must not become the
    // destination of the folder now open, nor be saved in the settings.
    QCOMPARE(model.likes().destination(), std::nullopt);
    QVERIFY(!Settings::current().contains("destinations"));
    QCOMPARE(destinationOfLike(model, opened.item("a.jpg")), std::optional<QString>(target));
}

MORVANE_TEST_MAIN(TestMoveLike)
#include "test_move_like.moc"
