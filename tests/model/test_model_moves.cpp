// Moving files into folders of the sidebar tree and arranging a folder, through the model on
// temporary folders: refusals, likes carried and taken back, undo and redo, the folder a move made,
// the folders the tree reloads.
#include "change_fixtures.h"
#include "core/folder_order.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "platform/beep.h"
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDir>

#include <sys/stat.h>

using namespace changefixtures;
using fixtures::listNames;
using fixtures::writeFile;

namespace {

// Gives the number of the file system a path lies on, or nothing when stat fails. Two paths with
// different numbers cannot be joined by a plain rename.
std::optional<dev_t> deviceOf(const QString& path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

// std::get throws when the change is of another kind, so this is only for changes known to be
// groups. The reference is good only as long as the change passed in, which is why callers read a
// field in the same expression.
const Change::Group& group(const Change& change) {
    return std::get<Change::Group>(change.kind);
}

} // namespace

class TestModelMoves : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so that nothing thrown away by one row is
    // met by the next.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void dropsThatMoveNothing_data();
    void dropsThatMoveNothing();
    void aDropFromAnotherDiskIsRefusedWhole();
    void movedItemsCarryTheirLikesAndComeBack_data();
    void movedItemsCarryTheirLikesAndComeBack();
    void aFolderTheMoveMadeGoesOnlyWhenEmpty_data();
    void aFolderTheMoveMadeGoesOnlyWhenEmpty();
    void itemsArriveInTheOpenFolderLiked();
    void undoInTheTargetOpensTheFormerFolder();
    void arrangingTheOpenFolder();
    void arrangingWithItemsFromElsewhere();
    void anArrangementWhoseMoveIsRefusedStoresNothing_data();
    void anArrangementWhoseMoveIsRefusedStoresNothing();
};

// Paths are relative to the temporary root, where "photos" is the folder the model opens. Each row
// is refused without a toast or an alert.
void TestModelMoves::dropsThatMoveNothing_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("open");
    QTest::newRow("file onto its own folder")
        << QStringList{"photos/a.jpg"} << "photos" << false << true;
    QTest::newRow("folder onto its subfolder")
        << QStringList{"photos/sub"} << "photos/sub/inner" << false << true;
    // The slash at the end of the target must not hide that both paths name the same folder.
    QTest::newRow("folder onto itself")
        << QStringList{"photos/sub"} << "photos/sub/" << false << true;
    QTest::newRow("a change still queued")
        << QStringList{"photos/a.jpg"} << "other" << true << true;
    // The move itself would be possible here; it is refused only because the model has no folder
    // open.
    QTest::newRow("no folder open") << QStringList{"photos/a.jpg"} << "other" << false << false;
}

void TestModelMoves::dropsThatMoveNothing() {
    QFETCH(QStringList, items);
    QFETCH(QString, target);
    QFETCH(bool, busy);
    QFETCH(bool, open);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    // Both possible targets exist, so a refusal cannot come from a missing folder.
    fixtures::makeFolder(opened.folder + "/sub/inner");
    fixtures::makeFolder(opened.root.filePath("other"));
    if (!open)
        model.browsing().setFolder(std::nullopt);
    // The empty step has to be waiting before the drop is made, since that is the state being
    // refused.
    if (busy)
        model.changes().engine().enqueue([]() -> QCoro::Task<> { co_return; });
    QStringList paths;
    for (const QString& item : items)
        paths.append(opened.root.filePath(item));
    const QStringList before = listNames(opened.folder);

    model.files().moveFiles(paths, opened.root.filePath(target));
    QVERIFY(drained(model));

    QCOMPARE(listNames(opened.folder), before);
    // An unchanged listing alone would not show a change that was recorded without moving
    // anything, so the stack is checked as well.
    QVERIFY(model.changes().undoStack().isEmpty());
    QVERIFY(!model.view().toast());
    QVERIFY(!model.view().errorMessage());
}

void TestModelMoves::aDropFromAnotherDiskIsRefusedWhole() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    const QString target = opened.root.filePath("other");
    fixtures::makeFolder(target);
    // On Linux /dev/shm is normally a memory file system, apart from the disk holding the
    // temporary root. Where it is missing or shares the device number, there is no second disk to
    // try and the test is skipped.
    QTemporaryDir elsewhere("/dev/shm/morvane-test-XXXXXX");
    if (!elsewhere.isValid() || deviceOf(elsewhere.path()) == deviceOf(target))
        QSKIP("no second file system to move from");
    writeFile(elsewhere.filePath("x.jpg"));
    int beeps = 0;
    // Counts beeps instead of playing them. The lambda refers to the local counter, so it is taken
    // out again once the queue has drained.
    Beep::setSound([&beeps] { ++beeps; });

    // The foreign file stands between two that could be moved. If it were noticed only when its
    // turn came, a.jpg would already be in the target; the empty listing below shows that the
    // whole drop is checked first.
    model.files().moveFiles(
        {opened.item("a.jpg"), elsewhere.filePath("x.jpg"), opened.item("b.jpg")}, target);
    QVERIFY(drained(model));
    Beep::setSound({});

    // One beep for the drop, not one per item.
    QCOMPARE(beeps, 1);
    QVERIFY(model.view().toast());
    QCOMPARE(model.view().toast()->message,
             QString("Files can only be moved within the same disk. Use "
                     "File Manager to copy them to another disk."));
    QCOMPARE(model.view().toast()->systemImage, QString("externaldrive.badge.xmark"));
    // Nothing was moved, so the toast has no action to offer.
    QVERIFY(!model.view().toast()->action);
    QCOMPARE(listNames(target), QStringList());
    QVERIFY(fileops::occupied(elsewhere.filePath("x.jpg")));
    QVERIFY(model.changes().undoStack().isEmpty());
}

void TestModelMoves::movedItemsCarryTheirLikesAndComeBack_data() {
    QTest::addColumn<bool>("likedThereBefore");
    QTest::newRow("the target had no like of the item") << false;
    // The item lay in the target once and was liked there; the move only reuses that like.
    QTest::newRow("the target kept a like of the same file") << true;
}

void TestModelMoves::movedItemsCarryTheirLikesAndComeBack() {
    QFETCH(bool, likedThereBefore);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    const QString trip = opened.root.filePath("Trip");
    const QString tripLiked = trip + "/Liked";
    fixtures::makeFolder(trip);
    // The store writes the like to disk without going through the model, so the model's own set of
    // liked names is brought in line on the next line.
    QVERIFY(SelectionStore(opened.folder, opened.liked).select(opened.item("a.jpg")).ok());
    model.likes().setSelectedNames({"a.jpg"});
    if (likedThereBefore) {
        // The photo is put in Trip with the same content, liked there and removed again. Its like
        // and the liked copy stay behind, and the move has to recognise them as belonging to the
        // same file.
        writeFile(trip + "/a.jpg", "a.jpg");
        QVERIFY(SelectionStore(trip, tripLiked).select(trip + "/a.jpg").ok());
        QVERIFY(QFile::remove(trip + "/a.jpg"));
    }
    // The project refers to a.jpg by its full path, so the move has to rewrite that path and undo
    // has to put it back.
    model.projects().setProjects(
        {{opened.item("c.jpg"), {opened.item("a.jpg")}, QString("Project 1")}});
    QSignalSpy refreshed(&model, &GalleryModel::folderContentsChanged);

    model.files().moveFiles({opened.item("a.jpg"), opened.item("b.jpg")}, trip);
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    // Liked stands in Trip in both rows: the move makes it for the like it carries when it is not
    // there yet.
    QCOMPARE(listNames(trip), QStringList({"Liked", "a.jpg", "b.jpg"}));
    QCOMPARE(model.browsing().images(), opened.items({"c.jpg"}));
    QCOMPARE(model.view().toast()->message, QString("Moved 2 items to Trip"));
    QCOMPARE(model.view().toast()->systemImage, QString("folder.badge.plus"));
    QCOMPARE(model.changes().undoTitle(), QString("Undo Move 2 Items"));
    // The source is announced twice and the target once, whatever the number of items moved.
    QCOMPARE(sorted(spied(refreshed)), sorted({opened.folder, opened.folder, trip}));
    QCOMPARE(model.files().treeChanges(), 1);
    QCOMPARE(model.projects().projects().first().media, QStringList({trip + "/a.jpg"}));
    QCOMPARE(likedOnDisk(trip, tripLiked), QStringList({"a.jpg"}));
    // Only likes the move made itself are noted in the change. Undo goes by this list, so a like
    // found in the target must not be on it, or it would be taken away below.
    QCOMPARE(group(model.changes().undoStack().first()).likesMade,
             likedThereBefore ? QStringList() : QStringList({"a.jpg"}));

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    // Undo leaves the Liked folder in Trip even when it made the last like in it go.
    QCOMPARE(listNames(trip), QStringList({"Liked"}));
    QCOMPARE(model.browsing().images(), opened.items({"a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(model.view().toast()->message, QString("Put back 2 items"));
    QCOMPARE(model.projects().projects().first().media, QStringList({opened.item("a.jpg")}));
    // One tree change for the move and one for its undo.
    QCOMPARE(model.files().treeChanges(), 2);
    // The like the move made goes, copy and all; one it found there stays.
    QCOMPARE(likedOnDisk(trip, tripLiked),
             likedThereBefore ? QStringList({"a.jpg"}) : QStringList());
    QCOMPARE(fileops::occupied(tripLiked + "/a.jpg"), likedThereBefore);
    // The like is back with the former folder too, both as a record and as a copy in its liked
    // folder.
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"a.jpg"}));
    QVERIFY(fileops::occupied(opened.liked + "/a.jpg"));
}

void TestModelMoves::aFolderTheMoveMadeGoesOnlyWhenEmpty_data() {
    QTest::addColumn<bool>("somethingPutIn");
    QTest::newRow("left empty") << false;
    QTest::newRow("something else put in") << true;
}

void TestModelMoves::aFolderTheMoveMadeGoesOnlyWhenEmpty() {
    QFETCH(bool, somethingPutIn);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    // Nothing makes this folder beforehand. The move has to make it, and that is what sets created
    // and turns the undo title into "New Folder with 2 Items".
    const QString picked = opened.root.filePath("Picked");

    model.files().moveFiles({opened.item("a.jpg"), opened.item("b.jpg")}, picked);
    QVERIFY(drained(model));
    QCOMPARE(listNames(picked), QStringList({"a.jpg", "b.jpg"}));
    QVERIFY(group(model.changes().undoStack().first()).created);
    QCOMPARE(model.changes().undoTitle(), QString("Undo New Folder with 2 Items"));
    // A file the move knows nothing about. Undo takes back its two photos but must not remove a
    // folder that still holds something.
    if (somethingPutIn)
        writeFile(picked + "/notes.txt");

    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(fileops::occupied(picked), somethingPutIn);
    QCOMPARE(listNames(opened.folder), QStringList({"Liked", "a.jpg", "b.jpg", "c.jpg"}));

    model.changes().redo();
    QVERIFY(drained(model));
    QVERIFY(!model.view().errorMessage());
    // The filter drops notes.txt, which is still there in the second row.
    QCOMPARE(listNames(picked).filter(".jpg"), QStringList({"a.jpg", "b.jpg"}));
    // Redo works created out anew. When undo removed the folder, redo makes it again and the flag
    // is true; when notes.txt kept it, redo finds it there and the flag is false.
    QCOMPARE(group(model.changes().undoStack().first()).created, !somethingPutIn);
}

void TestModelMoves::itemsArriveInTheOpenFolderLiked() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "c.jpg"});
    const QString other = opened.root.filePath("other");
    // The arrival comes from a folder that is not open, with a like in that folder's own Liked.
    writeFile(other + "/b.jpg", "b.jpg");
    QVERIFY(SelectionStore(other, other + "/Liked").select(other + "/b.jpg").ok());
    QSignalSpy refreshed(&model, &GalleryModel::folderContentsChanged);

    model.files().moveFiles({other + "/b.jpg"}, opened.folder);
    QVERIFY(drained(model));

    QCOMPARE(model.browsing().images(), opened.items({"a.jpg", "b.jpg", "c.jpg"}));
    // The open folder's likes are also held in memory, so an arriving like has to reach this set
    // as well as the disk.
    QCOMPARE(model.likes().selectedNames(), QSet<QString>({"b.jpg"}));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({"b.jpg"}));
    QCOMPARE(sorted(spied(refreshed)), sorted({opened.folder, opened.folder, other}));

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(fileops::occupied(other + "/b.jpg"));
    // The folder and its list may settle only after the queue is empty, so both are polled.
    QTRY_COMPARE(model.browsing().folder(), std::optional<QString>(opened.folder));
    QTRY_COMPARE(model.browsing().images(), opened.items({"a.jpg", "c.jpg"}));
    // The like came with the move, so it leaves with it.
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList());
}

void TestModelMoves::undoInTheTargetOpensTheFormerFolder() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    const QString trip = opened.root.filePath("Trip");
    fixtures::makeFolder(trip);
    model.files().moveFiles({opened.item("a.jpg")}, trip);
    QVERIFY(drained(model));
    // The model is placed in the target, showing only the item that undo is about to take away.
    model.browsing().setFolder(trip);
    model.browsing().setImages({trip + "/a.jpg"});
    model.browsing().setCurrentURL(trip + "/a.jpg");

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(fileops::occupied(opened.item("a.jpg")));
    // Undo moves the browsing back to where the item came from, and the list there holds a.jpg
    // again.
    QTRY_COMPARE(model.browsing().folder(), std::optional<QString>(opened.folder));
    QTRY_COMPARE(model.browsing().images(), opened.items({"a.jpg", "b.jpg"}));
}

void TestModelMoves::arrangingTheOpenFolder() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    QSignalSpy reordered(&model, &GalleryModel::folderOrderChanged);
    const QStringList order{"c.jpg", "a.jpg", "b.jpg"};

    // The item already lies in the folder, so there is nothing to move. The target has a slash at
    // the end, yet the order is stored and announced under the plain path.
    model.files().arrange({opened.item("c.jpg")}, opened.folder + "/", order);

    // No step is waiting, so the results can be read at once, without draining the queue.
    QCOMPARE(model.changes().engine().pendingSteps(), 0);
    QCOMPARE(FolderOrder::names(opened.folder), order);
    QCOMPARE(model.browsing().images(), opened.items(order));
    QCOMPARE(spied(reordered), QStringList({opened.folder}));
    QCOMPARE(model.files().treeChanges(), 1);
}

// The order is in place before the move runs, so the arrivals take their stored places.
void TestModelMoves::arrangingWithItemsFromElsewhere() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    const QString first = opened.root.filePath("first/x.jpg");
    const QString second = opened.root.filePath("second/y.jpg");
    writeFile(first);
    writeFile(second);
    QSignalSpy refreshed(&model, &GalleryModel::folderContentsChanged);
    // x.jpg and y.jpg are not in the folder yet; the order names them ahead of their arrival,
    // between the photos already there.
    const QStringList order{"x.jpg", "a.jpg", "y.jpg", "b.jpg", "c.jpg"};

    // a.jpg is at home already and only takes part in the ordering. The move is made of the other
    // two, as the items of the change show below.
    model.files().arrange({first, opened.item("a.jpg"), second}, opened.folder, order);

    // Read before the queue is drained: the order is stored while the move is still waiting as one
    // step.
    QCOMPARE(FolderOrder::names(opened.folder), order);
    QCOMPARE(model.changes().engine().pendingSteps(), 1);
    QCOMPARE(spied(refreshed), QStringList({opened.folder}));
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(), opened.items(order));
    // Arranging and moving leave a single entry to undo, not one each.
    QCOMPARE(model.changes().undoStack().size(), 1);
    QCOMPARE(group(model.changes().undoStack().first()).items, QStringList({first, second}));
}

// refusal is how the alert must begin; an empty one stands for the row where the queue is busy and
// no alert is shown.
void TestModelMoves::anArrangementWhoseMoveIsRefusedStoresNothing_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("an arrival named like a file here")
        << QStringList{"other/b.jpg"} << "\u201cb.jpg\u201d couldn\u2019t be saved";
    QTest::newRow("an arrival named like a folder here")
        << QStringList{"other/Liked"} << "\u201cLiked\u201d couldn\u2019t be saved";
    // Neither name exists in the open folder here. The two arrivals clash with each other, so they
    // have to be compared among themselves too.
    QTest::newRow("two arrivals of one name")
        << QStringList{"other/x.jpg", "more/x.jpg"} << "\u201cx.jpg\u201d couldn\u2019t be saved";
    QTest::newRow("a change still queued") << QStringList{"other/x.jpg"} << "";
}

void TestModelMoves::anArrangementWhoseMoveIsRefusedStoresNothing() {
    QFETCH(QStringList, items);
    QFETCH(QString, refusal);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    // Here other/Liked is a file, so it clashes by name with the folder Liked in the open folder
    // even though the kinds differ.
    for (const char* name : {"other/b.jpg", "other/x.jpg", "more/x.jpg", "other/Liked"})
        writeFile(opened.root.filePath(name));
    if (refusal.isEmpty())
        model.changes().engine().enqueue([]() -> QCoro::Task<> { co_return; });
    QStringList paths;
    QStringList order{"a.jpg", "b.jpg"};
    for (const QString& item : items) {
        paths.append(opened.root.filePath(item));
        // Arrivals go in front, so other/x.jpg and more/x.jpg give x.jpg, x.jpg, a.jpg, b.jpg.
        // Before :: the compiler looks up only namespaces, types and templates, so paths:: still
        // means the namespace despite the local list of that name.
        order.prepend(paths::lastComponent(item));
    }
    const QStringList before = listNames(opened.folder);

    // The false result comes straight from the call; draining afterwards makes sure that no move
    // was queued all the same.
    QVERIFY(!model.files().arrange(paths, opened.folder, order));
    QVERIFY(drained(model));

    // No order at all is stored, not even one limited to the photos already here. Otherwise the
    // folder would be rearranged by a command that was refused.
    QVERIFY(!FolderOrder::names(opened.folder));
    QCOMPARE(listNames(opened.folder), before);
    QCOMPARE(model.browsing().images(), opened.items({"a.jpg", "b.jpg"}));
    QCOMPARE(model.files().treeChanges(), 0);
    QVERIFY(model.changes().undoStack().isEmpty());
    // Only the beginning of the alert is compared, because more text may follow. On failure the
    // message prints the alert that was shown, or that there was none.
    if (refusal.isEmpty())
        QVERIFY(!model.view().errorMessage());
    else
        QVERIFY2(model.view().errorMessage() && model.view().errorMessage()->startsWith(refusal),
                 qPrintable(model.view().errorMessage().value_or("no alert")));
}

MORVANE_TEST_MAIN(TestModelMoves)
#include "test_model_moves.moc"
