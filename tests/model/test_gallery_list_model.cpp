// The list bridge over a real model of a real temporary folder: what it tells its views, checked
// by Qt's model tester and by a recording of the signals it sends.
#include "change_fixtures.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_list_model.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QAbstractItemModelTester>
#include <QDir>

using namespace changefixtures;

namespace {

// The signals a view would act on, one line each: "remove 1-2", "insert 0-0", "reset",
// "data 3 current selected".
class Recording {
public:
    // The handlers keep this object's address, so a Recording must stay where it was built.
    // Signals are noted in the order they are sent, which lets a test compare the whole sequence
    // at once.
    explicit Recording(GalleryListModel& rows) {
        // Makes one handler for each label, as removals and insertions carry the same arguments.
        // The row numbers are those at the moment of the signal, so a later line counts rows after
        // the earlier ones took effect.
        const auto ranges = [this](const char* what) {
            return [this, what](const QModelIndex&, int first, int last) {
                lines.append(QString("%1 %2-%3").arg(what).arg(first).arg(last));
            };
        };
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, ranges("remove"));
        QObject::connect(&rows, &QAbstractItemModel::rowsInserted, ranges("insert"));
        QObject::connect(&rows, &QAbstractItemModel::modelReset, [this] { lines.append("reset"); });
        // No test expects this line; it is noted so that a layout change would make a comparison
        // fail.
        QObject::connect(&rows, &QAbstractItemModel::layoutChanged,
                         [this] { lines.append("layout"); });
        QObject::connect(&rows, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to,
                                const QList<int>& roles) { record(from, to, roles); });
    }

    QStringList lines;

private:
    void record(const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
        static const QHash<int, QString> names{{GalleryListModel::likedRole, "liked"},
                                               {GalleryListModel::currentRole, "current"},
                                               {GalleryListModel::selectedRole, "selected"},
                                               {Qt::DecorationRole, "thumbnail"}};
        // A change to one row gives "data 1", and one that spans several gives "data 1-2".
        QString line = from == to ? QString("data %1").arg(from.row())
                                  : QString("data %1-%2").arg(from.row()).arg(to.row());
        // Roles are written in the order the signal lists them, and one without a name here
        // appears as its number.
        for (int role : roles)
            line += ' ' + names.value(role, QString::number(role));
        lines.append(line);
    }
};

// Reads the paths through the bridge as a view would, so the result is what the bridge shows now,
// which may lag behind the model until the refresh has run.
QStringList rows(const GalleryListModel& list) {
    QStringList paths;
    for (int row = 0; row < list.rowCount(); ++row)
        paths.append(list.index(row).data(GalleryListModel::pathRole).toString());
    return paths;
}

// The refresh that the burst queued has run.
void settle() {
    // This runs what is already queued and does not wait for more. A change that works on files
    // needs drained() first.
    QCoreApplication::processEvents();
}

// A model over a folder of the named files with the bridge over it, checked by Qt's model tester
// throughout, and a recording of what the bridge sends.
struct Bridge {
    // Built from top to bottom: the folder is opened in the model, the bridge is laid over it, and
    // the tester and the recording both attach to the bridge.
    GalleryModel model;
    OpenedFolder opened;
    GalleryListModel list{model};
    // In this mode an inconsistency in the signals or rows fails the running test, even where the
    // test makes no check of its own.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::QtTest};
    Recording recording{list};

    explicit Bridge(const QStringList& names) : opened(model, names) {}
    // The bridge has followed what the test set up, and the recording starts afresh.
    void start() {
        // The refresh has to run before the lines are cleared, or the signals of the set-up would
        // land in the test's recording.
        settle();
        recording.lines.clear();
    }
};

} // namespace

class TestGalleryListModel : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so that files trashed by one are not there for the next.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void rowsShowTheBrowsingList();
    void aBurstIsOneRefresh();
    void aLikeRedrawsItsRow();
    void theNextPhotoRedrawsTwoRows();
    void trashingThreeItemsRemovesThreeRows();
    void theFilterRemovesAndInsertsRows();
    void anotherFolderResets();
    void anArrivingThumbnailRedrawsItsRow();
};

void TestGalleryListModel::rowsShowTheBrowsingList() {
    Bridge bridge({"a.jpg", "b.mov", "c.jpg"});
    // Showing an item makes it both current and selected, as the checks on row 2 confirm.
    bridge.model.browsing().show(bridge.opened.item("c.jpg"));
    // Likes are set by file name, while the browsing list holds full paths.
    bridge.model.likes().setSelectedNames({"b.mov"});
    bridge.start();

    QCOMPARE(rows(bridge.list), bridge.model.browsing().visibleImages());
    const QModelIndex b = bridge.list.index(1);
    QCOMPARE(b.data().toString(), "b.mov");
    QCOMPARE(b.data(GalleryListModel::isVideoRole).toBool(), true);
    QCOMPARE(b.data(GalleryListModel::likedRole).toBool(), true);
    QCOMPARE(b.data(Qt::AccessibleTextRole).toString(), "b.mov");
    // The like is also given in words for assistive technology; an item that is not liked has an
    // empty description.
    QCOMPARE(b.data(Qt::AccessibleDescriptionRole).toString(), "Liked");
    QCOMPARE(b.data(GalleryListModel::currentRole).toBool(), false);
    QCOMPARE(b.data(GalleryListModel::selectedRole).toBool(), false);
    const QModelIndex c = bridge.list.index(2);
    QCOMPARE(c.data(GalleryListModel::isVideoRole).toBool(), false);
    QCOMPARE(c.data(GalleryListModel::likedRole).toBool(), false);
    QCOMPARE(c.data(Qt::AccessibleDescriptionRole).toString(), QString());
    QCOMPARE(c.data(GalleryListModel::currentRole).toBool(), true);
    QCOMPARE(c.data(GalleryListModel::selectedRole).toBool(), true);
}

void TestGalleryListModel::aBurstIsOneRefresh() {
    Bridge bridge({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    const OpenedFolder& opened = bridge.opened;
    bridge.start();

    // This state lacks a and c, which the next call brings back. Had the bridge followed each
    // call, their rows would have been removed and inserted again.
    bridge.model.browsing().setImages(opened.items({"b.jpg", "d.jpg"}));
    bridge.model.browsing().setImages(opened.items({"a.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    bridge.model.browsing().setSelection(QSet<QString>{opened.item("c.jpg")});
    // Until the event loop runs, the bridge sends nothing and goes on showing the old rows, so a
    // view never sees rows that no signal has told it about.
    QCOMPARE(bridge.recording.lines, QStringList());
    QCOMPARE(rows(bridge.list), opened.items({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));

    settle();
    // Only the state after the burst counts: b went, e came, and c is selected.
    QCOMPARE(bridge.recording.lines, QStringList({"remove 1-1", "insert 3-3", "data 1 selected"}));
    QCOMPARE(rows(bridge.list), bridge.model.browsing().visibleImages());
}

void TestGalleryListModel::aLikeRedrawsItsRow() {
    Bridge bridge({"a.jpg", "b.jpg", "c.jpg"});
    bridge.model.browsing().show(bridge.opened.item("b.jpg"));
    bridge.start();

    bridge.model.likes().toggleLike();
    // The like works on files, so the steps must end before the refresh they lead to can be run.
    QVERIFY(drained(bridge.model));
    settle();
    QVERIFY(!bridge.model.view().errorMessage());
    QCOMPARE(likedOnDisk(bridge.opened.folder, bridge.opened.liked), QStringList({"b.jpg"}));
    // Only the liked role is named, so a view need not fetch the rest of the row again.
    QCOMPARE(bridge.recording.lines, QStringList({"data 1 liked"}));
    QVERIFY(bridge.list.index(1).data(GalleryListModel::likedRole).toBool());
}

void TestGalleryListModel::theNextPhotoRedrawsTwoRows() {
    Bridge bridge({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    bridge.model.browsing().show(bridge.opened.item("b.jpg"));
    bridge.start();

    bridge.model.browsing().navigate(1);
    settle();
    // The row that is left and the row that is reached each changed in both roles, so each gets
    // its own line.
    QCOMPARE(bridge.recording.lines,
             QStringList({"data 1 current selected", "data 2 current selected"}));
    QVERIFY(bridge.list.index(2).data(GalleryListModel::currentRole).toBool());
    QVERIFY(!bridge.list.index(1).data(GalleryListModel::currentRole).toBool());
}

void TestGalleryListModel::trashingThreeItemsRemovesThreeRows() {
    Bridge bridge({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    const OpenedFolder& opened = bridge.opened;
    bridge.model.browsing().show(opened.item("b.jpg"));
    // Set after show, which selects just the shown item and would replace this selection.
    bridge.model.browsing().setSelection(
        QSet<QString>{opened.item("a.jpg"), opened.item("b.jpg"), opened.item("d.jpg")});
    bridge.start();

    // Acts on the whole selection of three, not only on the current b.jpg.
    bridge.model.trash();
    QVERIFY(drained(bridge.model));
    settle();
    QVERIFY(!bridge.model.view().errorMessage());
    QCOMPARE(bridge.model.changes().trashedCount(), 3);
    // The current item went, so c after it becomes current and selected.
    QCOMPARE(bridge.recording.lines,
             QStringList({"remove 3-3", "remove 0-1", "data 0 current selected"}));
    QCOMPARE(rows(bridge.list), opened.items({"c.jpg", "e.jpg"}));
}

void TestGalleryListModel::theFilterRemovesAndInsertsRows() {
    Bridge bridge({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    // The current item is a liked one, so it stays through the filter and no line for a changed
    // current or selected row joins the recording.
    bridge.model.browsing().show(bridge.opened.item("b.jpg"));
    bridge.model.likes().setSelectedNames({"b.jpg", "c.jpg"});
    bridge.start();

    bridge.model.browsing().setFilter(true);
    settle();
    QCOMPARE(rows(bridge.list), bridge.opened.items({"b.jpg", "c.jpg"}));
    bridge.model.browsing().setFilter(false);
    settle();
    // Removals run from the bottom up and insertions from the top down. With a back at row 0 the
    // list is a, b, c, so d joins at row 3, its final place.
    QCOMPARE(bridge.recording.lines,
             QStringList({"remove 3-3", "remove 0-0", "insert 0-0", "insert 3-3"}));
    QCOMPARE(rows(bridge.list), bridge.model.browsing().visibleImages());
}

void TestGalleryListModel::anotherFolderResets() {
    Bridge bridge({"a.jpg", "b.jpg"});
    // Opened second, so this is the folder the bridge shows when the recording starts.
    OpenedFolder other(bridge.model, {"c.jpg"});
    bridge.start();

    // The change of folder and its new items arrive as two calls but end in a single reset. Rows
    // of different folders are not compared with each other.
    bridge.model.browsing().setFolder(bridge.opened.folder);
    bridge.model.browsing().setImages(bridge.opened.items({"a.jpg", "b.jpg"}));
    settle();
    QCOMPARE(bridge.recording.lines, QStringList({"reset"}));
    QCOMPARE(rows(bridge.list), bridge.model.browsing().visibleImages());
}

void TestGalleryListModel::anArrivingThumbnailRedrawsItsRow() {
    Bridge bridge({"a.jpg", "b.jpg"});
    bridge.start();

    // Thumbnails are passed on at once, with no settle needed. The second path is in no row, so it
    // must leave no line.
    bridge.list.thumbnailArrived(bridge.opened.item("b.jpg"));
    bridge.list.thumbnailArrived(bridge.opened.folder + "/elsewhere.jpg");
    QCOMPARE(bridge.recording.lines, QStringList({"data 1 thumbnail"}));
}

MORVANE_TEST_MAIN(TestGalleryListModel)
#include "test_gallery_list_model.moc"
