// Undo All Likes on temporary folders: unchanged copies go to the Trash and changed ones stay and
// are reported, the history loses exactly the undone likes, and a like queued just before is
// undone with the others.
#include "like_fixtures.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDir>

using namespace changefixtures;
using namespace likefixtures;
using fixtures::writeFile;

namespace {

// Builds the line that the error message is expected to hold for one kept copy, from the model's
// own text for a changed copy.
QString changedLine(const QString& name) {
    return name + ": " + galleryErrorMessage(GalleryError::changedCopy);
}

} // namespace

class TestUndoAllLikes : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so copies trashed by one row
    // are gone before the next.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void undoAllKeepsChangedCopiesAndReportsThem_data();
    void undoAllKeepsChangedCopiesAndReportsThem();
    void onlyTheUndoneLikesLeaveTheHistory();
    void aLikeQueuedJustBeforeIsUndoneToo();
    void anotherFolderOpenedMeanwhileKeepsItsMarks();
    void nothingHappensUnlessConfirmedForTheFolder_data();
    void nothingHappensUnlessConfirmedForTheFolder();
    void aFailedUndoShowsWhatTheRecordsSay();
};

void TestUndoAllLikes::undoAllKeepsChangedCopiesAndReportsThem_data() {
    QTest::addColumn<QStringList>("edited");
    QTest::addColumn<bool>("recordFileGone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("copiesLeft");
    const QStringList none;
    const QStringList all{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
    QTest::newRow("all unchanged") << none << false << "5 likes undone" << none;
    QTest::newRow("two edited") << QStringList({"b.jpg", "d.jpg"}) << false << "3 likes undone"
                                << QStringList({"b.jpg", "d.jpg"});
    // All four copies stay and are counted, but the error message names only the first three.
    QTest::newRow("four edited: three reported")
        << QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) << false << "1 likes undone"
        << QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    // Without the record file there is nothing to undo, so all the copies stay in place although
    // none was edited.
    QTest::newRow("no records left on disk") << none << true << "No likes left to undo" << all;
}

void TestUndoAllLikes::undoAllKeepsChangedCopiesAndReportsThem() {
    QFETCH(QStringList, edited);
    QFETCH(bool, recordFileGone);
    QFETCH(QString, message);
    QFETCH(QStringList, copiesLeft);
    GalleryModel model;
    RecordingDialogs dialogs(model);
    const QStringList names{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
    LikedFolder opened(model, names);
    likeNow(model, opened, names);
    // The edits come after the like, so these copies differ from the ones that were made.
    for (const QString& name : edited)
        writeFile(opened.liked + "/" + name, "edited");
    if (recordFileGone)
        QVERIFY(QFile::remove(opened.liked + "/" + SelectionStore::likesFileName));
    // Turned on so that the check after the undo can show that it is turned off again, also when
    // some likes are kept.
    model.browsing().setOnlySelected(true);

    model.likes().requestUndoAllSelections();
    QCOMPARE(dialogs.alerts.size(), 1);
    const Dialogs::Confirmation alert = dialogs.alerts.first();
    QCOMPARE(alert.message, QString("Undo all likes?"));
    // The count is 5 even in the row whose record file was removed, so the question does not
    // depend on that file still being there.
    QCOMPARE(alert.informativeText,
             QString("5 likes from “photos” will be removed, and the copies Morvane made will move "
                     "to the Trash. Originals and copies changed since are kept."));
    QCOMPARE(alert.cancelTitle, QString("Cancel"));
    QCOMPARE(alert.confirmTitle, QString("Undo All"));
    QVERIFY(alert.destructive);
    // Both flags are already set here, before the queued work has been drained.
    QVERIFY(model.changes().isSaving() && model.likes().isUndoingAll());
    QVERIFY(drained(model));

    QVERIFY(!model.changes().isSaving() && !model.likes().isUndoingAll());
    QCOMPARE(model.view().toast()->message, message);
    QCOMPARE(copiesIn(opened.liked), copiesLeft);
    // The edited names double as the records expected to remain. In the row without a record file
    // both lists are empty.
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), edited);
    QCOMPARE(sorted(model.likes().selectedNames()), edited);
    QVERIFY(!model.browsing().onlySelected());
    // The history is emptied even when copies were kept: with two edited, two likes stay on disk
    // but no undo entry is left for them.
    QVERIFY(model.changes().undoStack().isEmpty());
    if (edited.isEmpty()) {
        QVERIFY(!model.view().errorMessage());
        return;
    }
    QStringList lines;
    // The list stops at three names while the count does not: with four edited, the text says 1
    // undone and 4 kept, followed by three lines.
    for (const QString& name : edited.mid(0, 3))
        lines.append(changedLine(name));
    QCOMPARE(*model.view().errorMessage(),
             QString("%1 likes undone. %2 were kept because their copies changed or couldn’t be "
                     "moved.\n\n%3")
                 .arg(5 - edited.size())
                 .arg(edited.size())
                 .arg(lines.join('\n')));
}

// Entries of other folders, likes of this folder into another destination and its other changes
// stay; its likes into the undone destination go from both stacks.
void TestUndoAllLikes::onlyTheUndoneLikesLeaveTheHistory() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    likeNow(model, opened, {"a.jpg"});
    // A second destination for the same photo folder. Its like must survive both on disk and in
    // the history.
    const QString other = opened.beside("Other");
    likeNow(model, opened, {"b.jpg"}, other);
    const Change otherFolder =
        change(Change::Like{}, opened.beside("elsewhere"), opened.beside("elsewhere/x.jpg"));
    const Change trashed = change(Change::Trash{}, opened.folder, opened.item("t.jpg"));
    const Change likedHere = change(Change::Like{}, opened.folder, opened.item("a.jpg"));
    // The only change in this batch is a like that gets undone, so the whole batch must go.
    const Change batchHere = batch({likedHere}, "Like 1 Items", opened.folder, opened.liked);
    // One like in this batch goes to the other destination, so the batch stays in the history
    // under its own id although its second like is undone.
    const Change mixed =
        batch({change(Change::Like{}, opened.folder, opened.item("b.jpg"), other), likedHere},
              "Like 2 Items", opened.folder, opened.liked);
    // This is the like of b.jpg into the other destination. It has to be read before the stack is
    // extended below, while it is still the last entry.
    const Change kept = model.changes().undoStack().last();
    model.changes().setUndoStack(model.changes().undoStack() +
                                 QList<Change>{otherFolder, trashed, batchHere, mixed});
    // One entry that must go and one that must stay, to show that the redo stack is filtered by
    // the same rule.
    model.changes().setRedoStack({likedHere, otherFolder});

    // Called directly, without the confirmation that requestUndoAllSelections asks for.
    model.likes().undoAllSelections();
    QVERIFY(drained(model));

    QCOMPARE(ids(model.changes().undoStack()),
             QList<QUuid>({kept.id, otherFolder.id, trashed.id, mixed.id}));
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({otherFolder.id}));
    QCOMPARE(likedOnDisk(opened.folder, other), QStringList({"b.jpg"}));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList());
}

void TestUndoAllLikes::aLikeQueuedJustBeforeIsUndoneToo() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    likeNow(model, opened, {"a.jpg"});
    model.browsing().setCurrentURL(opened.item("b.jpg"));

    // Nothing is drained between these two calls, so the like of b.jpg is still queued when the
    // undo is asked for. The undo has to work from the records as they are after that like: a.jpg
    // from before plus b.jpg makes 2.
    model.likes().selectCurrent();
    model.likes().undoAllSelections();
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.view().toast()->message, QString("2 likes undone"));
    QCOMPARE(copiesIn(opened.liked), QStringList());
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList());
    QVERIFY(model.changes().undoStack().isEmpty());
    QVERIFY(model.likes().selectedNames().isEmpty());
}

void TestUndoAllLikes::anotherFolderOpenedMeanwhileKeepsItsMarks() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    likeNow(model, opened, {"a.jpg", "b.jpg"});
    // One edited copy gives the undo something to report after the folder has changed.
    writeFile(opened.liked + "/b.jpg", "edited");

    model.likes().undoAllSelections();
    // The folder changes after the undo was queued and before it is drained. The name set here
    // belongs to the new folder and must not be replaced by what is left of the old one.
    QTemporaryDir elsewhere;
    model.browsing().setFolder(elsewhere.path());
    model.likes().setSelectedNames({"x.jpg"});
    // Cleared so that a toast found after draining could only come from the undo.
    model.view().setToast(std::nullopt);
    QVERIFY(drained(model));

    QVERIFY(model.changes().undoStack().isEmpty());
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"x.jpg"}));
    QVERIFY(!model.view().toast());
    // The toast is left out for a folder no longer open, but the error about the kept copy is
    // still shown.
    QVERIFY(model.view().errorMessage());
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"b.jpg"}));
}

void TestUndoAllLikes::nothingHappensUnlessConfirmedForTheFolder_data() {
    // The alerts column tells the two kinds of refusal apart: 1 where the question was asked but
    // not confirmed for this folder, 0 where the request stopped before asking.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("alerts");
    QTest::newRow("cancelled") << "cancelled" << 1;
    QTest::newRow("confirmed after another folder opened") << "other folder" << 1;
    QTest::newRow("a dialog already on the window") << "dialog showing" << 0;
    QTest::newRow("no window") << "no window" << 0;
    QTest::newRow("changes saving") << "saving" << 0;
}

void TestUndoAllLikes::nothingHappensUnlessConfirmedForTheFolder() {
    QFETCH(QString, situation);
    QFETCH(int, alerts);
    GalleryModel model;
    RecordingDialogs dialogs(model);
    if (situation == "no window")
        model.view().setWindow(nullptr, &dialogs);
    LikedFolder opened(model, {"a.jpg"});
    likeNow(model, opened, {"a.jpg"});
    dialogs.confirms = false;
    dialogs.showing = situation == "dialog showing";
    // Set only after the like has been made, so the flag is the one thing that holds the request
    // back and no step is waiting in the queue.
    model.changes().setSaving(situation == "saving");

    model.likes().requestUndoAllSelections();
    QTemporaryDir elsewhere;
    // The answer arrives when another folder is open. It was given for the first folder, so it
    // must not start an undo.
    if (situation == "other folder") {
        model.browsing().setFolder(elsewhere.path());
        dialogs.confirmLater();
    }

    QCOMPARE(dialogs.alerts.size(), alerts);
    // An empty queue shows that no undo was even scheduled, so there is nothing to drain before
    // the checks below.
    QCOMPARE(model.changes().engine().pendingSteps(), 0);
    QVERIFY(!model.likes().isUndoingAll());
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
    // The one entry is the like made during setup.
    QCOMPARE(model.changes().undoStack().size(), 1);
}

// The record file cannot be written (every copy was edited, so only the write is tried): the
// error is reported and the marks show the records as they are on disk.
void TestUndoAllLikes::aFailedUndoShowsWhatTheRecordsSay() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    likeNow(model, opened, {"a.jpg", "b.jpg"});
    for (const char* name : {"a.jpg", "b.jpg"})
        writeFile(opened.liked + "/" + name, "edited");
    // The marks are made wrong on purpose: b.jpg is still liked on disk. Finding both names at the
    // end shows that the marks were read again from the records.
    model.likes().setSelectedNames({"a.jpg"});
    {
        // The limit lasts only for this block, so the queue must be drained inside it for the
        // write of the records to fail.
        fixtures::FileSizeLimit limit(50);
        model.likes().undoAllSelections();
        QVERIFY(drained(model));
    }

    QVERIFY(model.view().errorMessage());
    QVERIFY2(model.view().errorMessage()->startsWith("Not all likes could be undone. "),
             qPrintable(*model.view().errorMessage()));
    // The message must be longer than its fixed opening, so that a reason follows it.
    QVERIFY(model.view().errorMessage()->size() >
            QString("Not all likes could be undone. ").size());
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg", "b.jpg"}));
    QVERIFY(model.changes().undoStack().isEmpty());
    // The flags must be cleared after a failure too, because a request made while changes are
    // saving is refused.
    QVERIFY(!model.changes().isSaving() && !model.likes().isUndoingAll());
}

MORVANE_TEST_MAIN(TestUndoAllLikes)
#include "test_undo_all_likes.moc"
