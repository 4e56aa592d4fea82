// Choosing the open folder's destination: what is remembered, copying the likes there as one
// undoable batch, and re-reading the marks of the new destination.
#include "like_fixtures.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "platform/settings.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

using namespace changefixtures;
using namespace likefixtures;

namespace {

// Maps each open folder to its chosen destination. A missing value reads as an empty object.
QJsonObject storedDestinations() {
    return Settings::current().json("destinations").toObject();
}

// Reads the settings rather than the model, so that a list kept only in memory would fail the
// comparison.
QStringList storedRecents() {
    QStringList paths;
    for (const QJsonValue& path : Settings::current().json("recentDestinations").toArray())
        paths.append(path.toString());
    return paths;
}

} // namespace

// A switch sets the destination and the remembered lists at once, while copying likes and
// re-reading marks go through the queue. The tests therefore check the former right after the call
// if they like, but the latter only once drained(model) has returned true.
class TestDestinationChoice : public QObject {
    Q_OBJECT
private slots:
    void init();
    void theChoiceIsRememberedPerFolder();
    void recentDestinationsKeepSixWithoutRepeats();
    void nothingHappensWithoutAnOpenFolder();
    void copyingTheLikesIsOneUndoableBatch_data();
    void copyingTheLikesIsOneUndoableBatch();
    void whileScanningTheLikesAreNotCopiedAndThatIsSaid();
    void theFilterFollowsTheNewDestination_data();
    void theFilterFollowsTheNewDestination();
    void aReReadForAnotherFolderPublishesNothing();
    void choosingThroughThePanel_data();
    void choosingThroughThePanel();
};

// Qt Test runs this before every test and every data row. The settings outlive a single test, and
// some tests check that a key is absent or compare a whole list, so leftovers would fail them.
void TestDestinationChoice::init() {
    Settings::current().remove("destinations");
    Settings::current().remove("recentDestinations");
    QDir(Trash::homeTrash()).removeRecursively();
}

void TestDestinationChoice::theChoiceIsRememberedPerFolder() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    likeNow(model, opened, {"a.jpg"});
    // Each destination holds a different like, so the marks tell which of the two was read.
    const QString chosen = opened.beside("Chosen");
    likeNow(model, opened, {"b.jpg"}, chosen);
    // A stored entry of another folder stays as it is.
    Settings::current().setJson("destinations", QJsonObject{{"/elsewhere", "/elsewhere/Mine"}});

    // The trailing slash must be gone from the destination, the stored entry and the recents
    // alike; otherwise one folder could be remembered under two spellings.
    model.likes().switchDestination(chosen + "/");
    QCOMPARE(model.likes().destination(), std::optional<QString>(chosen));
    QVERIFY(drained(model));

    QCOMPARE(storedDestinations(),
             QJsonObject({{"/elsewhere", "/elsewhere/Mine"}, {opened.folder, chosen}}));
    QCOMPARE(model.likes().recentDestinations(), QStringList({chosen}));
    QCOMPARE(storedRecents(), QStringList({chosen}));
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"b.jpg"}));

    // No value means going back to the default destination. Only this folder's entry is removed,
    // the recents stay, and the marks are those of the default folder again.
    model.likes().switchDestination(std::nullopt);
    QVERIFY(drained(model));

    QCOMPARE(storedDestinations(), QJsonObject({{"/elsewhere", "/elsewhere/Mine"}}));
    QCOMPARE(model.likes().destination(), std::nullopt);
    QCOMPARE(model.likes().recentDestinations(), QStringList({chosen}));
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
}

void TestDestinationChoice::recentDestinationsKeepSixWithoutRepeats() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg"});
    QStringList folders;
    for (int i = 1; i <= 7; ++i)
        folders.append(opened.beside(QString("Destination %1").arg(i)));
    // No waiting between the switches: the recents have to be right even while re-reads are still
    // queued.
    for (const QString& folder : folders)
        model.likes().switchDestination(folder);

    QStringList newestFirst = folders;
    std::reverse(newestFirst.begin(), newestFirst.end());
    // Seven were chosen and six are kept, so the oldest, "Destination 1", has dropped out.
    QCOMPARE(model.likes().recentDestinations(), newestFirst.mid(0, 6));
    QCOMPARE(storedRecents(), newestFirst.mid(0, 6));

    model.likes().switchDestination(folders[3]);
    // The list was 7, 6, 5, 4, 3, 2. Choosing 4 again moves it to the front, giving 4, 7, 6, 5, 3,
    // 2, and since it was already listed nothing falls off the end.
    const QStringList moved{folders[3], folders[6], folders[5], folders[4], folders[2], folders[1]};
    QCOMPARE(model.likes().recentDestinations(), moved);
    QCOMPARE(storedRecents(), moved);
    QVERIFY(drained(model));
}

void TestDestinationChoice::nothingHappensWithoutAnOpenFolder() {
    GalleryModel model;
    QTemporaryDir root;
    // Set directly, so that a destination exists that the two calls below could wrongly replace.
    model.likes().setDestination(root.filePath("Kept"));

    model.likes().switchDestination(root.filePath("Other"));
    model.likes().useAsDestination(root.filePath("Other"));

    QCOMPARE(model.likes().destination(), std::optional<QString>(root.filePath("Kept")));
    QCOMPARE(model.changes().engine().pendingSteps(), 0);
    // Holds only because init() removed both keys.
    QVERIFY(!Settings::current().contains("destinations"));
    QVERIFY(!Settings::current().contains("recentDestinations"));
}

void TestDestinationChoice::copyingTheLikesIsOneUndoableBatch_data() {
    QTest::addColumn<bool>("likeStillQueued");
    QTest::newRow("the queue idle") << false;
    QTest::newRow("a like still queued") << true;
}

// A like queued just before the switch lands in the old destination first and is copied too.
void TestDestinationChoice::copyingTheLikesIsOneUndoableBatch() {
    QFETCH(bool, likeStillQueued);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    likeNow(model, opened, {"a.jpg", "b.jpg", "c.jpg"});
    QStringList expected{"a.jpg", "b.jpg", "c.jpg"};
    // The like is queued without waiting, so the switch arrives while it is still pending.
    if (likeStillQueued) {
        model.browsing().setCurrentURL(opened.item("d.jpg"));
        model.likes().selectCurrent();
        expected.append("d.jpg");
    }
    const QString target = opened.beside("New");
    // Counted before the queued like has been recorded. That is why the stack grows by two in that
    // row, the like and the copy, and by one when the queue is idle.
    const qsizetype recorded = model.changes().undoStack().size();

    model.likes().useAsDestination(target);
    QCOMPARE(model.likes().destination(), std::optional<QString>(target));
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    // Three likes, or four with the queued one: the count has to include a like that wasn't on
    // disk yet when the switch was made.
    const QString label = QString("Copy %1 Likes to New").arg(expected.size());
    QCOMPARE(model.view().toast()->message, label);
    QCOMPARE(model.changes().undoStack().size(), recorded + (likeStillQueued ? 2 : 1));
    QCOMPARE(Changes::name(model.changes().undoStack().last().kind), label);
    QCOMPARE(copiesIn(target), expected);
    QCOMPARE(likedOnDisk(opened.folder, target), expected);
    // The old destination keeps its copies: the likes are copied, not moved.
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), expected);
    QCOMPARE(sorted(model.likes().selectedNames()), expected);

    // One undo takes back the whole batch, however many files it copied. It does not take back the
    // choice of destination, nor the like queued before it, so d.jpg stays in the old folder.
    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(copiesIn(target), QStringList());
    QCOMPARE(likedOnDisk(opened.folder, target), QStringList());
    QCOMPARE(model.likes().destination(), std::optional<QString>(target));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), expected);
    // The marks follow the current destination, which is empty again, even though the old one
    // still holds every like.
    QVERIFY(model.likes().selectedNames().isEmpty());
}

void TestDestinationChoice::whileScanningTheLikesAreNotCopiedAndThatIsSaid() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg"});
    likeNow(model, opened, {"a.jpg"});
    // Set by hand and left on, so the switch happens as if the folder's items were still being
    // listed.
    model.browsing().setScanning(true);
    const QString target = opened.beside("New");

    model.likes().useAsDestination(target);

    QCOMPARE(model.view().toast()->message,
             QString("The likes weren’t copied to New while the folder was loading"));
    QCOMPARE(model.likes().destination(), std::optional<QString>(target));
    QVERIFY(drained(model));
    // The one entry is the like made above; skipping the copy records nothing to undo.
    QCOMPARE(model.changes().undoStack().size(), 1);
    // The target isn't even created, though it is now the destination.
    QVERIFY(!fileops::occupied(target));
}

// The first liked item is shown only if the filter stays; when the filter goes, the current item
// is visible anyway and stays.
void TestDestinationChoice::theFilterFollowsTheNewDestination_data() {
    QTest::addColumn<QStringList>("likedThere");
    QTest::addColumn<bool>("filterAfter");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing liked there: the filter goes") << QStringList() << false << "a.jpg";
    QTest::newRow("the current item not liked there: the first liked shows")
        << QStringList({"b.jpg", "c.jpg"}) << true << "b.jpg";
}

void TestDestinationChoice::theFilterFollowsTheNewDestination() {
    QFETCH(QStringList, likedThere);
    QFETCH(bool, filterAfter);
    QFETCH(QString, shown);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    const QString other = opened.beside("Other");
    // Made up front because the first row likes nothing there, and the case is an existing folder
    // without likes.
    fixtures::makeFolder(other);
    likeNow(model, opened, likedThere, other);
    // Clears the marks in memory only. The copies in the other folder stay on disk for the re-read
    // to find.
    model.likes().setSelectedNames({});
    likeNow(model, opened, {"a.jpg"});
    model.browsing().setOnlySelected(true);
    // Clips belong to the destination they were cut into, so this record and its selection must
    // not outlive the switch.
    model.editing().setClipRecords({ClipRecord{}});
    model.editing().setSelectedClipID(QString("clip"));

    model.likes().switchDestination(other);
    QVERIFY(drained(model));

    QCOMPARE(sorted(model.likes().selectedNames()), likedThere);
    QCOMPARE(model.browsing().onlySelected(), filterAfter);
    QCOMPARE(model.browsing().currentURL(), opened.item(shown));
    QVERIFY(model.editing().clipRecords().isEmpty());
    QVERIFY(!model.editing().selectedClipID());
}

void TestDestinationChoice::aReReadForAnotherFolderPublishesNothing() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg"});
    const QString other = opened.beside("Other");
    likeNow(model, opened, {"a.jpg"}, other);
    model.likes().setSelectedNames({});

    // The re-read is only queued here. Draining before the folder changes below would let it
    // finish for the right folder and leave nothing to test.
    model.likes().switchDestination(other);
    QTemporaryDir elsewhere;
    model.browsing().setFolder(elsewhere.path());
    // A marker: had the late re-read been published, a.jpg would stand here instead.
    model.likes().setSelectedNames({"x.jpg"});
    QVERIFY(drained(model));

    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"x.jpg"}));
}

void TestDestinationChoice::choosingThroughThePanel_data() {
    QTest::addColumn<bool>("sameAsNow");
    QTest::newRow("a new folder") << false;
    QTest::newRow("the destination it already has") << true;
}

void TestDestinationChoice::choosingThroughThePanel() {
    QFETCH(bool, sameAsNow);
    GalleryModel model;
    // Answers the folder panel with the prepared paths and keeps what was asked, so no real dialog
    // opens.
    RecordingDialogs dialogs(model);
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    likeNow(model, opened, {"a.jpg"});
    const qsizetype recorded = model.changes().undoStack().size();
    // In the second row the answer is the folder the like is already in, so nothing needs copying
    // and the undo stack must not grow.
    dialogs.answer = {sameAsNow ? opened.liked : opened.beside("Picked")};

    model.likes().chooseDestination();

    QCOMPARE(dialogs.panels.size(), 1);
    const Dialogs::OpenPanel panel = dialogs.panels.first();
    QCOMPARE(panel.message,
             QString("Photos you like and clips you cut will be copied to this folder."));
    QCOMPARE(panel.prompt, QString("Use as Destination"));
    QVERIFY(panel.chooseFolders && !panel.chooseFiles && !panel.multiple);
    QVERIFY(panel.canCreateFolders);
    QCOMPARE(panel.startFolder, opened.folder);
    // Checked before draining, since a finished copy batch puts its own label in the toast.
    QCOMPARE(model.view().toast()->message,
             QString("Likes will now go to %1").arg(sameAsNow ? "Liked" : "Picked"));
    // Choosing the same destination again still counts as a recent choice.
    QCOMPARE(model.likes().recentDestinations().first(), dialogs.answer.first());
    QVERIFY(drained(model));
    QCOMPARE(model.changes().undoStack().size(), recorded + (sameAsNow ? 0 : 1));
    QCOMPARE(likedOnDisk(opened.folder, dialogs.answer.first()), QStringList({"a.jpg"}));
    QCOMPARE(sorted(model.likes().selectedNames()), QStringList({"a.jpg"}));
}

MORVANE_TEST_MAIN(TestDestinationChoice)
#include "test_destination_choice.moc"
