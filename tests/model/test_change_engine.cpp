// Real changes run through perform and run on temporary folders: recording, failures, the Trash,
// batches with their like marks, saves and roll-back, the record store cache, renames, moves and
// copies into folders.
#include "change_fixtures.h"
#include "core/selection_store.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "platform/settings.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace changefixtures;
using fixtures::listNames;
using fixtures::readFile;
using fixtures::writeFile;

// A test builds its own model, queues changes and waits with drained before it looks at the disk,
// the stacks and the messages, because the file work runs on another queue. What the tests share
// is the Trash in the test home and the settings.
class TestChangeEngine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again before each data row. Emptying the
    // Trash here lets a test expect it to be empty after an undo, whatever an earlier test left in
    // it.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void finishedChangesAreRecordedInQueueOrder();
    void aChangeRunningWhenTheModelGoesTouchesNothing();
    void aFailedChangeIsNotRecordedAndShowsItsError();
    void aProducerGivingNothingEndsTheStepQuietly();
    void trashKeepsThePlaceAndUndoPutsTheItemBack();
    void putBackWithoutAPlaceFails();
    void trashingSeveralItemsIsOneEntry();
    void batchSavesRecordsAndMarksLikesOnce_data();
    void batchSavesRecordsAndMarksLikesOnce();
    void failingBatchRunsItsFinishedPartsBackLastFirst();
    void failingFlushRunsEveryPartBack();
    void emptyBatchStillReports();
    void storesAreSharedPerResolvedPair_data();
    void storesAreSharedPerResolvedPair();
    void likeStoreFollowsTheFoldersDestination();
    void caseOnlyRenameNeverDestroysAnotherFile_data();
    void caseOnlyRenameNeverDestroysAnotherFile();
    void movingIntoANewFolderAndBack();
    void undoingACopyKeepsTheEditedCopies();
    void undoingAWrittenVideo_data();
    void undoingAWrittenVideo();
};

void TestChangeEngine::finishedChangesAreRecordedInQueueOrder() {
    GalleryModel model;
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"));
    // The second rename finds its file only when the first has run.
    const Change first = rename(root.filePath("a.jpg"), root.filePath("b.jpg"));
    const Change second = rename(root.filePath("b.jpg"), root.filePath("c.jpg"));
    model.changes().perform(first);
    model.changes().perform(second);
    QVERIFY(drained(model));

    QCOMPARE(listNames(root.path()), QStringList({"c.jpg"}));
    // A rename is recorded under the id it was queued with, so the stack can be compared with the
    // changes made here. Trash and batch changes are recorded under new ids.
    QCOMPARE(ids(model.changes().undoStack()), QList<QUuid>({first.id, second.id}));
    QVERIFY(!model.view().errorMessage());
}

// The file work finishes; nothing of the run may come back to the model after it went.
void TestChangeEngine::aChangeRunningWhenTheModelGoesTouchesNothing() {
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"));
    {
        // The inner scope sets the moment the model is destroyed: after the step has started and
        // before its result has been delivered.
        GalleryModel model;
        model.changes().perform(rename(root.filePath("a.jpg"), root.filePath("b.jpg")));
        // The step starts and hands the rename to the file queue.
        QCoreApplication::processEvents();
        // One pending step shows that the rename is still in flight. Had it already been
        // completed, destroying the model would prove nothing.
        QCOMPARE(model.changes().engine().pendingSteps(), 1);
    }
    // The model's file queue finished the rename before it went; the resume the rename posted
    // back is delivered here and must find nothing to run.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(listNames(root.path()), QStringList({"b.jpg"}));
}

void TestChangeEngine::aFailedChangeIsNotRecordedAndShowsItsError() {
    GalleryModel model;
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"));
    // This change is never run and its files don't exist. It only fills the redo stack, to show
    // that a failed change leaves the stack alone and that the later successful one clears it.
    const Change earlier = rename(root.filePath("x.jpg"), root.filePath("y.jpg"));
    model.changes().setRedoStack({earlier});
    model.view().notify("Something said before", "info", true, std::nullopt);
    // The outer optional tells whether the failure action ran at all, the inner one holds the
    // error message at that moment. The wanted result is a set outer value with an empty inner
    // one: the action ran while no alert was up yet.
    std::optional<std::optional<QString>> alertAtRollback;

    model.changes().perform(rename(root.filePath("missing.jpg"), root.filePath("b.jpg")),
                            [&] { alertAtRollback = model.view().errorMessage(); });
    QVERIFY(drained(model));

    QVERIFY2(alertAtRollback && !*alertAtRollback, "the failure action ran after the alert");
    QVERIFY(model.view().errorMessage());
    QCOMPARE(*model.view().errorMessage(),
             Error::noSuchFile(root.filePath("missing.jpg")).message());
    // The toast set before the run has to go when the alert appears, so that an old notice doesn't
    // stand beside the error.
    QVERIFY(!model.view().toast());
    QVERIFY(model.changes().undoStack().isEmpty());
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({earlier.id}));

    // Starts at -1 so that a completion action that never ran can't pass for an empty stack. The
    // expected 1 shows that the change is already recorded when the action runs.
    int undoDepthThen = -1;
    model.changes().perform(rename(root.filePath("a.jpg"), root.filePath("b.jpg")), {},
                            [&] { undoDepthThen = int(model.changes().undoStack().size()); });
    QVERIFY(drained(model));
    QCOMPARE(undoDepthThen, 1);
    QVERIFY(model.changes().redoStack().isEmpty());
}

void TestChangeEngine::aProducerGivingNothingEndsTheStepQuietly() {
    GalleryModel model;
    bool completed = false;
    bool failed = false;
    // The producer is asked for its change when the step runs and may answer with none. That is
    // neither success nor failure: no callback is called, no alert is shown, and the queue still
    // drains.
    model.changes().engine().run([] { return std::optional<Change>(); }, true,
                                 [&] { failed = true; },
                                 [&](const Change&, const Change&) { completed = true; });
    QVERIFY(drained(model));
    QVERIFY(!completed);
    QVERIFY(!failed);
    QVERIFY(!model.view().errorMessage());
}

void TestChangeEngine::trashKeepsThePlaceAndUndoPutsTheItemBack() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    // The middle item is made current so that both directions can be seen: trashing b.jpg passes
    // the current place on to its follower c.jpg, and undo gives it back to b.jpg.
    model.browsing().setCurrentURL(opened.item("b.jpg"));
    const Change trash = change(Change::Trash{}, opened.folder, opened.item("b.jpg"), opened.liked);

    model.changes().perform(trash);
    QVERIFY(drained(model));

    QVERIFY(!fileops::occupied(opened.item("b.jpg")));
    QCOMPARE(model.browsing().images(), QStringList({opened.item("a.jpg"), opened.item("c.jpg")}));
    QCOMPARE(model.browsing().currentURL(), opened.item("c.jpg"));
    QCOMPARE(model.changes().trashedCount(), 1);
    QCOMPARE(model.view().toast()->message, QString("Moved b.jpg to the Trash"));
    QCOMPARE(model.view().toast()->action, Toast::Action::showTrash());
    QCOMPARE(model.changes().undoStack().size(), 1);
    // Taken as a copy, because undo removes the entry from the stack and its id is compared with
    // the redo entry at the end.
    const Change recorded = model.changes().undoStack().first();
    // Running a Trash change yields a new change that also holds the place of the file in the
    // Trash. Undo has to work from this recorded change, as the one passed to perform has no
    // place.
    QVERIFY(recorded.id != trash.id);
    const std::optional<QString> place = std::get<Change::Trash>(recorded.kind).place;
    QVERIFY(place);
    // The fixture's files contain their own names, so this content proves that the place leads to
    // the trashed b.jpg and not to some other file in the Trash.
    QCOMPARE(readFile(*place), QByteArray("b.jpg"));

    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(readFile(opened.item("b.jpg")), QByteArray("b.jpg"));
    QCOMPARE(model.browsing().images(),
             QStringList({opened.item("a.jpg"), opened.item("b.jpg"), opened.item("c.jpg")}));
    QCOMPARE(model.browsing().currentURL(), opened.item("b.jpg"));
    QCOMPARE(model.changes().trashedCount(), 0);
    QCOMPARE(model.view().toast()->message, QString("Put back b.jpg"));
    QVERIFY(model.changes().undoStack().isEmpty());
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({recorded.id}));
}

void TestChangeEngine::putBackWithoutAPlaceFails() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    // The change is put on the undo stack without having been run, so its place is empty and undo
    // doesn't know where to fetch the file from.
    model.changes().setUndoStack({change(Change::Trash{}, opened.folder, opened.item("gone.jpg"))});

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(model.view().errorMessage());
    QCOMPARE(*model.view().errorMessage(), Error::noSuchFile(opened.item("gone.jpg")).message());
    // An undo that fails still takes its entry off the undo stack and doesn't hand it to the redo
    // stack, so the same failure can't be repeated from either. The trashed count stays 0 and
    // doesn't drop to -1.
    QVERIFY(model.changes().undoStack().isEmpty());
    QVERIFY(model.changes().redoStack().isEmpty());
    QCOMPARE(model.changes().trashedCount(), 0);
}

void TestChangeEngine::trashingSeveralItemsIsOneEntry() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    const QStringList all = model.browsing().images();
    std::vector<Change> parts;
    for (const char* name : {"a.jpg", "b.jpg"})
        parts.push_back(change(Change::Trash{}, opened.folder, opened.item(name), opened.liked));

    model.changes().perform(batch(parts, "Move 2 Items to Trash", opened.folder, opened.liked));
    QVERIFY(drained(model));

    QCOMPARE(model.browsing().images(), QStringList({opened.item("c.jpg")}));
    // Both a.jpg and b.jpg leave the list in one step, so the current item has to land on one that
    // remains, not on b.jpg, which is going as well.
    QCOMPARE(model.browsing().currentURL(), std::optional<QString>(opened.item("c.jpg")));
    QCOMPARE(model.changes().trashedCount(), 2);
    QCOMPARE(model.view().toast()->message, QString("Move 2 Items to Trash"));
    QCOMPARE(model.changes().undoStack().size(), 1);
    // The recorded batch holds the parts as they came out of the run, in their old order. Each
    // trashed part needs its own place, or undoing the batch could not put its file back.
    const auto& done = std::get<Change::Batch>(model.changes().undoStack().first().kind).parts;
    QCOMPARE(done.size(), size_t(2));
    QCOMPARE(done[0].source, opened.item("a.jpg"));
    QVERIFY(std::get<Change::Trash>(done[1].kind).place);

    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(model.browsing().images(), all);
    QCOMPARE(model.changes().trashedCount(), 0);
    QCOMPARE(model.view().toast()->message, QString("Undid Move 2 Items to Trash"));
    // Nothing may stay behind in the Trash once both files are back. This holds only because init
    // emptied it before the test.
    QCOMPARE(fixtures::listNames(Trash::homeTrash() + "/files"), QStringList());
}

void TestChangeEngine::batchSavesRecordsAndMarksLikesOnce_data() {
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("otherFolderOpen");
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<int>("pulses");
    const QStringList three{"like a.jpg", "like b.jpg", "like c.jpg"};
    const QStringList all{"a.jpg", "b.jpg", "c.jpg"};
    QTest::newRow("three likes") << three << false << false << all << all << 1;
    // The parts become a batch of a and b followed by c. An inner batch must not save or mark by
    // itself, so the expected numbers are the same as for the flat batch: one write and one pulse.
    QTest::newRow("three likes, two nested") << three << true << false << all << all << 1;
    // The likes belong to the first folder and are recorded there, but the model now shows another
    // one, so no names are marked and the pulse stays still.
    QTest::newRow("another folder open") << three << false << true << all << QStringList() << 0;
    // The two parts cancel out: no name is recorded or marked and the pulse doesn't move. The
    // record file is still replaced once, as the write count is the same for all rows.
    QTest::newRow("like then unlike") << QStringList({"like a.jpg", "unlike a.jpg"}) << false
                                      << false << QStringList() << QStringList() << 0;
}

void TestChangeEngine::batchSavesRecordsAndMarksLikesOnce() {
    QFETCH(QStringList, parts);
    QFETCH(bool, nested);
    QFETCH(bool, otherFolderOpen);
    QFETCH(QStringList, recorded);
    QFETCH(QStringList, marked);
    QFETCH(int, pulses);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    std::vector<Change> changes;
    for (const QString& part : parts) {
        const QStringList words = part.split(' ');
        const Change::Kind kind =
            words[0] == "like" ? Change::Kind(Change::Like{}) : Change::Kind(Change::Unlike{});
        changes.push_back(change(kind, opened.folder, opened.item(words[1]), opened.liked));
    }
    if (nested) {
        // The first two changes are moved into an inner batch put at the front, so the order of
        // the work stays a, b, c. This needs at least two parts, which the nested row has.
        std::vector<Change> inner(changes.begin(), changes.begin() + 2);
        changes.erase(changes.begin(), changes.begin() + 2);
        changes.insert(changes.begin(), batch(inner, "Inner", opened.folder, opened.liked));
    }
    QTemporaryDir elsewhere;
    if (otherFolderOpen)
        model.browsing().setFolder(elsewhere.path());
    // Counting starts after the folder is set up and before the batch is queued, so only the
    // batch's own saves are counted.
    ReplacementCounter writes(opened.liked, SelectionStore::likesFileName);
    // The pulse is compared as a difference, so a pulse caused by setting up the folder would not
    // disturb the result.
    const int pulseBefore = model.likes().likePulse();

    model.changes().perform(batch(changes, "Like Items", opened.folder, opened.liked));
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    // Three likes saved one by one would replace the record file three times. A count of 1 shows
    // that the batch collects its record changes and writes them at its end.
    QCOMPARE(writes.count(), 1);
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), recorded);
    QCOMPARE(sorted(model.likes().selectedNames().values()), marked);
    QCOMPARE(model.likes().likePulse() - pulseBefore, pulses);
    QCOMPARE(model.view().toast()->message, QString("Like Items"));
    QCOMPARE(model.view().toast()->systemImage, QString("checkmark.circle"));
    QCOMPARE(model.changes().undoStack().size(), 1);
}

// The renames only undo cleanly last first; the middle part cannot be run back at all (its file
// never existed) and must not stop the first from being run back.
void TestChangeEngine::failingBatchRunsItsFinishedPartsBackLastFirst() {
    // Forward, a.jpg becomes b.jpg and then d.jpg, and the last rename fails for lack of its file.
    // Backward, d.jpg has to become b.jpg before b.jpg can become a.jpg; in forward order the
    // first step back would find no b.jpg.
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    const std::vector<Change> parts{
        rename(opened.item("a.jpg"), opened.item("b.jpg")),
        rename(opened.item("b.jpg"), opened.item("d.jpg")),
        change(Change::Unlike{}, opened.folder, opened.item("ghost.jpg"), opened.liked),
        rename(opened.item("missing.jpg"), opened.item("z.jpg")),
    };

    model.changes().perform(batch(parts, "Tidy Up", opened.folder));
    QVERIFY(drained(model));

    QCOMPARE(listNames(opened.folder), QStringList({"Liked", "a.jpg"}));
    QVERIFY(model.changes().undoStack().isEmpty());
    QVERIFY(model.view().errorMessage());
    // The alert names the error that stopped the batch. The trouble met while running the
    // ghost.jpg part back must not replace it.
    QCOMPARE(*model.view().errorMessage(), Error::noSuchFile(opened.item("missing.jpg")).message());
    QVERIFY2(!model.view().toast(), "a failed batch shows only its alert");
}

void TestChangeEngine::failingFlushRunsEveryPartBack() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    std::vector<Change> parts;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        parts.push_back(change(Change::Like{}, opened.folder, opened.item(name), opened.liked));
    {
        // Room for the copies and the Trash's notes, not for the record file of three likes.
        fixtures::FileSizeLimit limit(200);
        model.changes().perform(batch(parts, "Like 3 Items", opened.folder, opened.liked));
        // The wait belongs inside the block, because the file work happens while the queue drains
        // and has to meet the size limit. The limit ends with the block, before the checks.
        QVERIFY(drained(model));
    }
    QVERIFY(model.view().errorMessage());
    QVERIFY(model.changes().undoStack().isEmpty());
    // Marks and pulse depend on the save: as the record file could not be written, no like may
    // show in the model, although the copies had been made by then.
    QVERIFY(model.likes().selectedNames().isEmpty());
    QCOMPARE(model.likes().likePulse(), 0);
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList());
    // Only the image copies have to be gone. The filter passes over other names in the
    // destination, such as record files.
    QCOMPARE(listNames(opened.liked).filter(".jpg"), QStringList());
}

// A batch without parts is handled like any other: it shows its title, gets an undo entry under a
// new id, and can be undone into the redo stack.
void TestChangeEngine::emptyBatchStillReports() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    const Change empty = batch({}, "Nothing at All", opened.folder);

    model.changes().perform(empty);
    QVERIFY(drained(model));

    QCOMPARE(model.view().toast()->message, QString("Nothing at All"));
    QCOMPARE(model.changes().undoStack().size(), 1);
    QVERIFY(model.changes().undoStack().first().id != empty.id);
    QVERIFY(std::get<Change::Batch>(model.changes().undoStack().first().kind).parts.empty());

    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(model.view().toast()->message, QString("Undid Nothing at All"));
    QCOMPARE(model.view().toast()->systemImage, QString("arrow.uturn.backward"));
    QCOMPARE(model.changes().redoStack().size(), 1);
}

void TestChangeEngine::storesAreSharedPerResolvedPair_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("same");
    QTest::newRow("same spelling") << "photos"
                                   << "photos/Beğenilenler" << true;
    // The second request spells the same two folders differently. Were the cache keyed by the raw
    // strings, two stores would exist for one record file, and each could overwrite what the other
    // saved.
    QTest::newRow("trailing slash and dot") << "photos/./"
                                            << "photos/Beğenilenler/" << true;
    // The link leads to photos, so both paths of this row resolve to the pair of the first
    // request. Tidying the text of the path would not show that; the link has to be followed.
    QTest::newRow("through a link") << "link"
                                    << "link/Beğenilenler" << true;
    // An empty text stands for no destination. The default found for photos is the Beğenilenler
    // folder already in it, whereas the bare folder in the next test gets Liked.
    QTest::newRow("no destination means the default") << "photos"
                                                      << "" << true;
    QTest::newRow("another destination") << "photos"
                                         << "photos/Other" << false;
    // The folder is part of the key too: two folders that share one destination have separate
    // stores.
    QTest::newRow("another folder") << "other"
                                    << "photos/Beğenilenler" << false;
}

void TestChangeEngine::storesAreSharedPerResolvedPair() {
    QFETCH(QString, folder);
    QFETCH(QString, destination);
    QFETCH(bool, same);
    GalleryModel model;
    QTemporaryDir root;
    fixtures::makeFolder(root.filePath("photos/Beğenilenler"));
    fixtures::makeFolder(root.filePath("other"));
    fixtures::symlinkTo(root.filePath("photos"), root.filePath("link"));
    const auto first = model.changes().engine().selectionStore(
        root.filePath("photos"), root.filePath("photos/Beğenilenler"));
    const std::optional<QString> asked =
        destination.isEmpty() ? std::nullopt : std::optional<QString>(root.filePath(destination));

    const auto second = model.changes().engine().selectionStore(root.path() + "/" + folder, asked);

    QCOMPARE(second == first, same);
    // Asking a second time must give the same store even in the rows where it differs from the
    // first one, which shows that the other pairs are kept as well.
    QCOMPARE(model.changes().engine().selectionStore(root.path() + "/" + folder, asked), second);
}

void TestChangeEngine::likeStoreFollowsTheFoldersDestination() {
    GalleryModel model;
    QTemporaryDir root;
    for (const char* name : {"open/Chosen", "open/Remembered", "saved/Remembered", "plain"})
        fixtures::makeFolder(root.filePath(name));
    QJsonObject remembered;
    // The open folder gets a remembered destination besides the chosen one, so the test can tell
    // which of the two wins. The saved folder has only the remembered one and the plain folder has
    // neither.
    remembered[root.filePath("open")] = root.filePath("open/Remembered");
    remembered[root.filePath("saved")] = root.filePath("saved/Remembered");
    Settings::current().setJson("destinations", remembered);
    model.browsing().setFolder(root.filePath("open"));
    // The call names no folder, so the folder has to be open before its destination is chosen.
    model.likes().setDestination(root.filePath("open/Chosen"));

    // The trailing slash is deliberate: the path must still be recognised as the open folder, or
    // the remembered destination would be used in place of the chosen one.
    QCOMPARE(model.changes().engine().likeStore(root.filePath("open/"))->destinationFolder(),
             root.filePath("open/Chosen"));
    QCOMPARE(model.changes().engine().likeStore(root.filePath("saved"))->destinationFolder(),
             root.filePath("saved/Remembered"));
    QCOMPARE(model.changes().engine().likeStore(root.filePath("plain"))->destinationFolder(),
             root.filePath("plain/Liked"));
}

void TestChangeEngine::caseOnlyRenameNeverDestroysAnotherFile_data() {
    QTest::addColumn<bool>("otherFile");
    // This row needs a file system that tells upper and lower case apart, where a.jpg and A.jpg
    // are two files. The different contents, mine and theirs, show afterwards that neither
    // replaced the other.
    QTest::newRow("a different file of the new name") << true;
    QTest::newRow("no file of the new name") << false;
}

void TestChangeEngine::caseOnlyRenameNeverDestroysAnotherFile() {
    QFETCH(bool, otherFile);
    GalleryModel model;
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"), "mine");
    if (otherFile)
        writeFile(root.filePath("A.jpg"), "theirs");

    model.changes().perform(rename(root.filePath("a.jpg"), root.filePath("A.jpg")));
    QVERIFY(drained(model));

    QCOMPARE(readFile(root.filePath("A.jpg")), QByteArray(otherFile ? "theirs" : "mine"));
    if (otherFile) {
        QCOMPARE(readFile(root.filePath("a.jpg")), QByteArray("mine"));
        QVERIFY(model.view().errorMessage());
        QCOMPARE(*model.view().errorMessage(), Error::fileExists(root.filePath("A.jpg")).message());
        QVERIFY(model.changes().undoStack().isEmpty());
        return;
    }
    // The whole folder is compared, so neither the old spelling nor a temporary name may be left
    // over from the rename.
    QCOMPARE(listNames(root.path()), QStringList({"A.jpg"}));
    QCOMPARE(model.view().toast()->message, QString("Renamed to \u201cA.jpg\u201d"));
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(listNames(root.path()), QStringList({"a.jpg"}));
}

void TestChangeEngine::movingIntoANewFolderAndBack() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    const QString target = opened.item("Picked");
    const QStringList items{opened.item("a.jpg"), opened.item("b.jpg")};

    // Picked doesn't exist yet, so the move has to make it first. The change goes in without that
    // knowledge and is recorded with created set.
    model.changes().perform(change(Change::Group{target, items, false, {}}, opened.folder,
                                   items.first(), opened.liked));
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(listNames(target), QStringList({"a.jpg", "b.jpg"}));
    QCOMPARE(model.browsing().images(), QStringList({opened.item("c.jpg")}));
    QVERIFY(std::get<Change::Group>(model.changes().undoStack().first().kind).created);
    QCOMPARE(model.view().toast()->message, QString("Moved 2 items to Picked"));

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(!fileops::occupied(target));
    // The items return to their old positions before c.jpg and are not appended after it.
    QCOMPARE(model.browsing().images(),
             QStringList({opened.item("a.jpg"), opened.item("b.jpg"), opened.item("c.jpg")}));
    QCOMPARE(readFile(opened.item("a.jpg")), QByteArray("a.jpg"));
}

void TestChangeEngine::undoingACopyKeepsTheEditedCopies() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    const QString group = opened.item("Best");
    const QStringList items{opened.item("a.jpg"), opened.item("b.jpg"), opened.item("c.jpg")};
    model.changes().perform(change(Change::CopyGroup{group, items, std::nullopt}, opened.folder,
                                   items.first(), opened.liked));
    QVERIFY(drained(model));
    // The entry is copied before the undo takes it off the stack. The original change would not
    // do, since what was copied is known only after the run.
    const Change recorded = model.changes().undoStack().first();
    const CopiedGroup made = *std::get<Change::CopyGroup>(recorded.kind).made;
    QCOMPARE(made.copies.size(), 3);
    QCOMPARE(made.destination, opened.liked);
    QCOMPARE(model.view().toast()->message, QString("Copied 3 items to Best"));
    // The content changes from b.jpg to edited after the copy was recorded. Undo removes the two
    // untouched copies and leaves this one, so the count in the message is 1 and the folder stays.
    writeFile(group + "/b.jpg", "edited");

    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(listNames(group), QStringList({"b.jpg"}));
    QCOMPARE(model.view().toast()->message, QString("Kept 1 changed items in Best"));
    // Keeping an edited copy doesn't make the undo fail: the entry moves on to the redo stack. An
    // edited video is treated differently, as the next test shows.
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({recorded.id}));
    for (const QString& item : items)
        QVERIFY(fileops::occupied(item));
}

// The written file goes only if the change recorded it and its content still matches the digest.
// With nothing recorded, undo leaves the file alone and still succeeds.
void TestChangeEngine::undoingAWrittenVideo_data() {
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("removed");
    QTest::newRow("unchanged") << true << false << true;
    QTest::newRow("edited since") << true << true << false;
    QTest::newRow("nothing recorded") << false << false << false;
}

void TestChangeEngine::undoingAWrittenVideo() {
    QFETCH(bool, recorded);
    QFETCH(bool, edited);
    QFETCH(bool, removed);
    GalleryModel model;
    QTemporaryDir root;
    const QString output = root.filePath("clip (edited).mp4");
    writeFile(output, "video");
    // The last two fields, output and digest, start empty, as in a render that has not written its
    // file. The row decides whether they are filled in.
    Change::Render render{EditState{}, "Export Video", std::nullopt, std::nullopt};
    if (recorded) {
        render.output = output;
        // The digest has to be taken before the file is edited below. Taken afterwards, it would
        // match the edited content and undo would delete the user's work.
        render.digest = *digest(output);
    }
    if (edited)
        writeFile(output, "edited");
    // No video is rendered here. The finished change is placed on the undo stack by hand, so that
    // only the way back is tested.
    model.changes().setUndoStack({change(render, root.path(), root.filePath("clip.mp4"))});

    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(fileops::occupied(output), !removed);
    if (edited) {
        QCOMPARE(*model.view().errorMessage(), galleryErrorMessage(GalleryError::changedCopy));
        // The edited video makes the whole undo fail, so the entry doesn't reach the redo stack.
        QVERIFY(model.changes().redoStack().isEmpty());
        return;
    }
    QCOMPARE(model.view().toast()->message, QString("Removed the edited video"));
    QCOMPARE(model.changes().redoStack().size(), 1);
}

MORVANE_TEST_MAIN(TestChangeEngine)
#include "test_change_engine.moc"
