// Drops on rows of the folder tree: where the gap lands while an in-application drag hovers, and
// what the drop does to real folders through the real model.
#include "change_fixtures.h"
#include "core/folder_order.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "support/test_home.h"
#include "ui/common/drag_session.h"
#include "ui/sidebar/tree_drop.h"

#include <QMimeData>

using namespace changefixtures;
using Half = RowDropZone::Half;

namespace {

using Node = SidebarItem::Node;

// Rows under one location, as the tree shows the folder's files.
struct Tree {
    QString root;

    // The section and root are the same for each row made here, so two rows of one Tree differ by
    // path and by whether they are folders.
    SidebarItem::Node row(const QString& path, bool isFolder = false) const {
        return {Node::Section::locations, root, path, isFolder};
    }
    SidebarItem item(const QString& path) const { return SidebarItem::node(row(path)); }
};

// A gap as the names of its rows, "above|below|into" by name, or "no gap".
QString gapText(const std::optional<TreeGap>& gap) {
    if (!gap)
        return "no gap";
    // An absent row becomes "-". A row that is present has to hold a node, because the result of
    // asNode() is dereferenced.
    const auto name = [](const std::optional<SidebarItem>& item) {
        return item ? paths::lastComponent(item->asNode()->url) : QString("-");
    };
    return name(gap->above) + "|" + name(gap->below) + "|" + name(gap->into);
}

// Joins the names as they are and keeps their order. Nothing is normalised, so "folder/./c"
// reaches the code under test with its dot.
QStringList under(const QString& folder, const QStringList& names) {
    QStringList found;
    for (const QString& name : names)
        found.append(folder + "/" + name);
    return found;
}

// What the application's own drag carries; source stands for the widget it began in.
std::unique_ptr<QMimeData> dragOf(const QStringList& files) {
    // Takes ownership of the pointer, so the data has to be kept in a variable for as long as the
    // drop reads it.
    return std::unique_ptr<QMimeData>(DragSession::mimeData(files));
}

} // namespace

class TestTreeDrop : public QObject {
    Q_OBJECT
private slots:
    void gapsWhileHovering_data();
    void gapsWhileHovering();
    void gapsSameOrDifferentPlace();
    void linesDrawnByTheRowsAroundAGap_data();
    void linesDrawnByTheRowsAroundAGap();
    void droppingBetweenFilesStoresTheOrder_data();
    void droppingBetweenFilesStoresTheOrder();
    void droppingOntoAFolderRow_data();
    void droppingOntoAFolderRow();
    void dragsFromOutsideAreRefused_data();
    void dragsFromOutsideAreRefused();
    void anArrivalNamedLikeAFileHereIsRefused();

private:
    // Stands in for the widget a drag began in. What counts is that it is an object of this
    // process; Qt gives a null source for a drag from another program.
    QObject m_source;
};

// The folder holds a, b, c; "elsewhere" holds x.
void TestTreeDrop::gapsWhileHovering_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<int>("half");
    QTest::addColumn<QStringList>("dragged");
    // When false, the drop gets no list of files at all, so it can't tell what the neighbours of
    // the row are.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("expected");
    const int upper = int(Half::upper);
    const int lower = int(Half::lower);
    const QStringList c{"folder/c"};
    QTest::newRow("upper half of the first file")
        << "folder/a" << false << upper << c << true << "-|a|-";
    QTest::newRow("lower half of the first file")
        << "folder/a" << false << lower << c << true << "a|b|-";
    // The gap below b would lie between b and c, which is where c already stands, so dropping
    // there would change nothing.
    QTest::newRow("beside the dragged file")
        << "folder/b" << false << lower << c << true << "no gap";
    QTest::newRow("the dragged row itself")
        << "folder/c" << false << upper << c << true << "no gap";
    QTest::newRow("after the last file, from elsewhere")
        << "folder/c" << false << lower << QStringList{"elsewhere/x"} << true << "c|-|-";
    QTest::newRow("files not listed yet: the row itself")
        << "folder/b" << false << upper << c << false << "-|b|-";
    // The row and the dragged file are those of "beside the dragged file", but without the list
    // nothing shows that c comes next. A gap is therefore offered, and it names the hovered row
    // alone.
    QTest::newRow("files not listed yet, lower half")
        << "folder/b" << false << lower << c << false << "b|-|-";
    QTest::newRow("its own file onto the folder")
        << "folder" << true << upper << c << true << "no gap";
    // One file that isn't in the folder yet is enough to offer the drop, even though c is there
    // already. The half plays no part in the answer: the gap names the folder and no neighbours.
    QTest::newRow("one of its own and one from elsewhere onto the folder")
        << "folder" << true << lower << QStringList{"folder/c", "elsewhere/x"} << true
        << "-|-|folder";
    QTest::newRow("a dotted path is the same file")
        << "folder/b" << false << lower << QStringList{"folder/./c"} << true << "no gap";
}

void TestTreeDrop::gapsWhileHovering() {
    QFETCH(QString, row);
    QFETCH(bool, isFolder);
    QFETCH(int, half);
    QFETCH(QStringList, dragged);
    QFETCH(bool, listed);
    QFETCH(QString, expected);
    const Tree tree{"/t"};
    const std::optional<QStringList> files =
        listed ? std::optional(under("/t/folder", {"a", "b", "c"})) : std::nullopt;
    const TreeDrop drop(tree.row("/t/" + row, isFolder), files);

    const std::optional<TreeGap> gap = drop.place(under("/t", dragged), Half(half));

    QCOMPARE(gapText(gap), expected);
    if (gap) {
        // The gap remembers the row that was hovered. This is separate from its neighbours, since
        // two rows can tell of the same gap.
        QCOMPARE(gap->from, SidebarItem::node(tree.row("/t/" + row, isFolder)));
        // The rows a gap names carry the target row's section and root.
        for (const auto& named : {gap->above, gap->below, gap->into})
            QVERIFY(!named || named->asNode()->root == "/t");
    }
}

void TestTreeDrop::gapsSameOrDifferentPlace() {
    const Tree tree{"/t"};
    const QStringList files = under("/t/f", {"a", "b", "c"});
    const QStringList dragged{"/t/other/x"};
    const std::optional<TreeGap> underA =
        TreeDrop(tree.row(files[0]), files).place(dragged, Half::lower);
    const std::optional<TreeGap> overB =
        TreeDrop(tree.row(files[1]), files).place(dragged, Half::upper);
    const std::optional<TreeGap> underB =
        TreeDrop(tree.row(files[1]), files).place(dragged, Half::lower);
    QVERIFY(underA && overB && underB);
    // Moving from the lower half of a to the upper half of b is the same line, told by another row.
    QVERIFY(underA->samePlace(overB));
    // Equality also compares the row the gap came from, a against b, while samePlace leaves it
    // out.
    QVERIFY(!(*underA == *overB));
    QVERIFY(!underA->samePlace(underB));
    QVERIFY(!underA->samePlace(std::nullopt));
    // A gap with no row above, below or into counts as no place, so it matches an absent gap
    // although it has a row it came from.
    QVERIFY((TreeGap{{}, {}, {}, tree.item("/t/f/a")}).samePlace(std::nullopt));
}

void TestTreeDrop::linesDrawnByTheRowsAroundAGap_data() {
    QTest::addColumn<QString>("above");
    QTest::addColumn<QString>("below");
    // The line each of the rows a, b, c draws: t(op), b(ottom), T (seam top), B (seam bottom), -.
    QTest::addColumn<QString>("lines");
    QTest::newRow("before the first file") << ""
                                           << "a"
                                           << "t--";
    // Both rows beside the gap draw a part of the line: a draws the seam at its bottom and b the
    // seam at its top. At either end of the list there is one neighbour, and it draws a plain top
    // or bottom line.
    QTest::newRow("between a and b") << "a"
                                     << "b"
                                     << "BT-";
    QTest::newRow("after the last file") << "c"
                                         << ""
                                         << "--b";
}

void TestTreeDrop::linesDrawnByTheRowsAroundAGap() {
    QFETCH(QString, above);
    QFETCH(QString, below);
    QFETCH(QString, lines);
    const Tree tree{"/t"};
    // The last field is the row the gap came from. It is a in each case, even where c alone draws,
    // so it must not decide who draws the line.
    TreeGap gap{{}, {}, {}, tree.item("/t/f/a")};
    if (!above.isEmpty())
        gap.above = tree.item("/t/f/" + above);
    if (!below.isEmpty())
        gap.below = tree.item("/t/f/" + below);
    QString drawn;
    for (const char* name : {"a", "b", "c"}) {
        // Each row is asked on its own, as it would be when painted, and the three answers joined
        // give the expected text.
        const std::optional<RowDropZone::Line> line = gap.line(tree.item(QString("/t/f/") + name));
        drawn += !line                                 ? '-'
                 : *line == RowDropZone::Line::top     ? 't'
                 : *line == RowDropZone::Line::bottom  ? 'b'
                 : *line == RowDropZone::Line::seamTop ? 'T'
                                                       : 'B';
    }
    QCOMPARE(drawn, lines);
}

// The folder holds 1 to 4 (that order in the tree); x and y lie in other folders.
void TestTreeDrop::droppingBetweenFilesStoresTheOrder_data() {
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("half");
    QTest::addColumn<QStringList>("order");
    const QStringList xBetween2And3{"1.jpg", "2.jpg", "x.jpg", "3.jpg", "4.jpg"};
    QTest::newRow("from elsewhere, onto the top of 3")
        << QStringList{"other/x.jpg"} << "3.jpg" << int(Half::upper) << xBetween2And3;
    // The bottom of 2 and the top of 3 are one gap, so both rows have to store the same order.
    QTest::newRow("from elsewhere, onto the bottom of 2")
        << QStringList{"other/x.jpg"} << "2.jpg" << int(Half::lower) << xBetween2And3;
    // The dragged files go in before 1 in drag order, wherever they came from. 3.jpg leaves its
    // old place, so the rest reads 1, 2, 4 and no name appears twice.
    QTest::newRow("several at the top, in drag order")
        << QStringList{"more/y.jpg", "photos/3.jpg", "other/x.jpg"} << "1.jpg" << int(Half::upper)
        << QStringList{"y.jpg", "3.jpg", "x.jpg", "1.jpg", "2.jpg", "4.jpg"};
    QTest::newRow("its own file to the end")
        << QStringList{"photos/1.jpg"} << "4.jpg" << int(Half::lower)
        << QStringList{"2.jpg", "3.jpg", "4.jpg", "1.jpg"};
    // 2.jpg went away after the tree listed it; an arrival of that name takes the gap's place.
    QTest::newRow("named like a file the tree still lists")
        << QStringList{"other/2.jpg"} << "1.jpg" << int(Half::upper)
        << QStringList{"2.jpg", "1.jpg", "3.jpg", "4.jpg"};
}

void TestTreeDrop::droppingBetweenFilesStoresTheOrder() {
    QFETCH(QStringList, dragged);
    QFETCH(QString, row);
    QFETCH(int, half);
    QFETCH(QStringList, order);
    GalleryModel model;
    OpenedFolder opened(model, {"1.jpg", "2.jpg", "3.jpg", "4.jpg"});
    fixtures::writeFile(opened.root.filePath("other/x.jpg"), "x");
    fixtures::writeFile(opened.root.filePath("more/y.jpg"), "y");
    fixtures::writeFile(opened.root.filePath("other/2.jpg"), "the other one");
    // Removes the file from disk and from the model's images, while the list built below still
    // names it. The tree is then out of date, and the arriving 2.jpg finds its name free on disk.
    if (dragged.contains("other/2.jpg")) {
        QVERIFY(QFile::remove(opened.item("2.jpg")));
        model.browsing().setImages(opened.items({"1.jpg", "3.jpg", "4.jpg"}));
    }
    const QStringList files = opened.items({"1.jpg", "2.jpg", "3.jpg", "4.jpg"});
    const Tree tree{opened.folder};
    const TreeDrop drop(tree.row(opened.item(row)), files);
    const auto data = dragOf(under(opened.root.path(), dragged));

    const TreeDrop::Outcome outcome = drop.drop(model, *data, &m_source, Half(half));
    // The order, the images and the files are compared after this, once the model's queued changes
    // have run; before it they may still be in their old state.
    QVERIFY(drained(model));

    QVERIFY(outcome.taken);
    QVERIFY(!model.view().errorMessage());
    QCOMPARE(FolderOrder::names(opened.folder), std::optional(order));
    QCOMPARE(model.browsing().images(), opened.items(order));
    QList<SidebarItem> moved;
    // The rows to highlight are the dragged files at their new paths in this folder, in drag
    // order. other/x.jpg is expected as x.jpg under the opened folder.
    for (const QString& file : dragged)
        moved.append(tree.item(opened.item(paths::lastComponent(file))));
    QCOMPARE(outcome.highlighted, moved);
    for (const SidebarItem& item : moved)
        QVERIFY(fileops::occupied(item.asNode()->url));
}

void TestTreeDrop::droppingOntoAFolderRow_data() {
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("inTrip");
    QTest::newRow("files from elsewhere move in")
        << QStringList{"photos/1.jpg", "photos/2.jpg"} << true
        << QStringList{"1.jpg", "2.jpg", "old.jpg"};
    // old.jpg is in trip already, so the drop isn't taken and leaves no undo step.
    QTest::newRow("the folder's own files do nothing")
        << QStringList{"photos/trip/old.jpg"} << false << QStringList{"old.jpg"};
}

void TestTreeDrop::droppingOntoAFolderRow() {
    QFETCH(QStringList, dragged);
    QFETCH(bool, taken);
    QFETCH(QStringList, inTrip);
    GalleryModel model;
    OpenedFolder opened(model, {"1.jpg", "2.jpg"});
    const QString trip = opened.item("trip");
    fixtures::writeFile(trip + "/old.jpg");
    const Tree tree{opened.folder};
    const TreeDrop drop(tree.row(trip, true), opened.items({"1.jpg", "2.jpg"}));
    const auto data = dragOf(under(opened.root.path(), dragged));

    const TreeDrop::Outcome outcome = drop.drop(model, *data, &m_source, Half::upper);
    QVERIFY(drained(model));

    QCOMPARE(outcome.taken, taken);
    // Dropping onto a folder highlights no rows, even when the files have moved in.
    QVERIFY(outcome.highlighted.isEmpty());
    QCOMPARE(fixtures::listNames(trip), inTrip);
    // Two files moved by one drop make a single undo step, so one undo brings both back.
    QCOMPARE(model.changes().undoStack().size(), taken ? 1 : 0);
    // A drop onto the folder row says nothing about a position among its files, so no order is
    // stored for it.
    QVERIFY(!FolderOrder::names(trip));
}

void TestTreeDrop::dragsFromOutsideAreRefused_data() {
    QTest::addColumn<bool>("fromThisProcess");
    QTest::addColumn<bool>("marked");
    QTest::newRow("another program's drag") << false << false;
    // The private type alone isn't enough without a source in this process, and the next row shows
    // that such a source isn't enough without the type.
    QTest::newRow("another program's drag with our type") << false << true;
    QTest::newRow("our widget's drag that is not ours to drop") << true << false;
}

void TestTreeDrop::dragsFromOutsideAreRefused() {
    QFETCH(bool, fromThisProcess);
    QFETCH(bool, marked);
    GalleryModel model;
    OpenedFolder opened(model, {"1.jpg", "2.jpg"});
    const QString x = opened.root.filePath("other/x.jpg");
    fixtures::writeFile(x);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(x)});
    if (marked)
        data.setData(DragSession::privateType(), QByteArray());
    const QObject* source = fromThisProcess ? &m_source : nullptr;
    const Tree tree{opened.folder};

    // x.jpg lies in another folder, so by position alone both rows could take it: one as a gap
    // below 1.jpg, the other as a move into the folder. The refusal therefore has to come from the
    // drag itself.
    for (const bool isFolder : {false, true}) {
        const QString row = isFolder ? opened.folder : opened.item("1.jpg");
        const TreeDrop drop(tree.row(row, isFolder), opened.items({"1.jpg", "2.jpg"}));
        // The hover and the drop have to agree: no gap is shown for a drag that the drop would
        // turn down.
        QVERIFY(!drop.place(data, source, Half::lower));
        QVERIFY(!drop.drop(model, data, source, Half::lower).taken);
    }
    // Nothing was even queued, so the checks on the disk below need no wait.
    QCOMPARE(model.changes().engine().pendingSteps(), 0);
    QVERIFY(fileops::occupied(x));
    QVERIFY(!FolderOrder::names(opened.folder));
}

// Another folder's 2.jpg dropped between 2 and 3: its move would be refused, and the stored order
// would put the 2.jpg already here in its place. The drop is refused whole and the existing file
// keeps its place.
void TestTreeDrop::anArrivalNamedLikeAFileHereIsRefused() {
    GalleryModel model;
    OpenedFolder opened(model, {"1.jpg", "2.jpg", "3.jpg"});
    const QString namesake = opened.root.filePath("other/2.jpg");
    // The text differs from that of the 2.jpg in the opened folder, so the checks below can tell
    // which of the two files is where.
    fixtures::writeFile(namesake, "the other one");
    const QStringList files = opened.items({"1.jpg", "2.jpg", "3.jpg"});
    const TreeDrop drop(Tree{opened.folder}.row(opened.item("3.jpg")), files);
    const auto data = dragOf({namesake});

    const TreeDrop::Outcome outcome = drop.drop(model, *data, &m_source, Half::upper);
    QVERIFY(drained(model));

    // Taken is true although nothing moves: the drop was dealt with here, by an error message. It
    // tells of neither a move nor a change to undo.
    QVERIFY(outcome.taken);
    QVERIFY(outcome.highlighted.isEmpty());
    QVERIFY(!FolderOrder::names(opened.folder));
    QCOMPARE(model.browsing().images(), files);
    QCOMPARE(fixtures::readFile(opened.item("2.jpg")), QByteArray("2.jpg"));
    QCOMPARE(fixtures::readFile(namesake), QByteArray("the other one"));
    QVERIFY(model.changes().undoStack().isEmpty());
    // Checked before the next line, which dereferences the message to look for the name of the
    // file in it.
    QVERIFY(model.view().errorMessage());
    QVERIFY(model.view().errorMessage()->contains("2.jpg"));
}

MORVANE_TEST_MAIN(TestTreeDrop)
#include "test_tree_drop.moc"
