/*
 * Checks how Browsing keeps its list, current item, selection and filter in step when files leave
 * or join the folder, and that ChangeEngine holds such updates back while a pending list is open.
 * The two table tests pair a _data method, which declares columns and rows, with a body that
 * fetches the same columns by name. All tests share one temporary folder, whose six photos are
 * written once before the first test runs, and build a GalleryModel of their own. Set-up goes
 * folder, images, then current item, and the signal spy comes last so that it counts only what the
 * tested call causes.
 */
#include "core/folder_order.h"
#include "core/selection_store.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Also the boundary in url() between the opened folder and elsewhere. allURLs() and the rows below
// spell out 0 to 5 by hand, so a change here has to be carried through to them.
constexpr int itemCount = 6;

QString name(int index) {
    return QString("p%1.jpg").arg(index);
}

using Indices = QList<int>;

} // namespace

// Six photos p0 … p5 of the opened folder; an index from 10 up names a photo of another folder.
class TestListUpkeep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void removingPicksTheNextItem_data();
    void removingPicksTheNextItem();
    void insertingKeepsTheFolderOrder_data();
    void insertingKeepsTheFolderOrder();
    void aBatchOnlyCollects();
    void fillingTheEmptyListReadsTheRecords();

private:
    // Turns an index into a path: 2 gives p2.jpg in the temporary folder, 12 gives
    // /elsewhere/p12.jpg.
    QString url(int index) const;
    QStringList urls(const Indices& indices) const;
    QStringList allURLs() const { return urls({0, 1, 2, 3, 4, 5}); }

    // Lives as long as the test object, so what one test writes here is still there for the next.
    // The insertion and refill tests therefore work in subfolder paths of their own.
    QTemporaryDir m_dir;
};

void TestListUpkeep::initTestCase() {
    for (int i = 0; i < itemCount; ++i)
        fixtures::writeImage(url(i), 16, 12);
}

// A negative index would give a path inside the folder, so callers that use -1 for "no item" have
// to test for it first.
QString TestListUpkeep::url(int index) const {
    return index < itemCount ? m_dir.filePath(name(index)) : "/elsewhere/" + name(index);
}

// Keeps the given order and any repeats, which lets the same helper build the expected list and
// the input of a set.
QStringList TestListUpkeep::urls(const Indices& indices) const {
    QStringList result;
    for (int index : indices)
        result.append(url(index));
    return result;
}

// Rows are streamed in column order, and each value must have exactly the type of its column; that
// is why an empty list is written as the typed constant none. In current and newCurrent, -1 stands
// for no current item.
void TestListUpkeep::removingPicksTheNextItem_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<Indices>("selected");
    QTest::addColumn<Indices>("liked");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<Indices>("removed");
    QTest::addColumn<Indices>("images");
    QTest::addColumn<Indices>("selection");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<bool>("newFilter");
    const Indices none;
    // Item 12 is in another folder, so nothing changes. This is the row with all six images left,
    // for which the body also demands that no change notice was sent.
    QTest::newRow("not listed") << 2 << Indices{2, 4} << none << false << Indices{12}
                                << Indices{0, 1, 2, 3, 4, 5} << Indices{2, 4} << 2 << false;
    // Item 14 is not listed and is passed over; 2 goes, and the item after it, 3, becomes current
    // and selected.
    QTest::newRow("current in the middle") << 2 << none << none << false << Indices{2, 14}
                                           << Indices{0, 1, 3, 4, 5} << Indices{3} << 3 << false;
    // Nothing follows 5, so the choice falls back to the item before it, 4.
    QTest::newRow("current at the end") << 5 << none << none << false << Indices{5}
                                        << Indices{0, 1, 2, 3, 4} << Indices{4} << 4 << false;
    // The successor 3 goes in the same call, so the search must skip it and land on 4. The removed
    // items are given out of list order on purpose.
    QTest::newRow("current and its successor") << 2 << none << none << false << Indices{3, 2}
                                               << Indices{0, 1, 4, 5} << Indices{4} << 4 << false;
    // With 3, 4 and 5 gone there is no later item left, and the nearest earlier one, 2, is taken.
    QTest::newRow("current and all after it") << 3 << none << none << false << Indices{3, 4, 5}
                                              << Indices{0, 1, 2} << Indices{2} << 2 << false;
    // The current item survives, so it stays, and the selection only loses the removed items: 1,
    // 3, 4 becomes 1.
    QTest::newRow("selected items besides the current")
        << 1 << Indices{1, 3, 4} << none << false << Indices{3, 4} << Indices{0, 1, 2, 5}
        << Indices{1} << 1 << false;
    // A removal does not make an item current when none was: the selection shrinks to 0 and
    // current stays unset.
    QTest::newRow("no current item") << -1 << Indices{0, 1} << none << false << Indices{1}
                                     << Indices{0, 2, 3, 4, 5} << Indices{0} << -1 << false;
    // The filter shows 1, 3 and 5. After 1 goes, 2 is next in the list but hidden, so 3 is chosen
    // and the filter stays on.
    QTest::newRow("filtered: the next liked item")
        << 1 << none << Indices{1, 3, 5} << true << Indices{1} << Indices{0, 2, 3, 4, 5}
        << Indices{3} << 3 << true;
    // No liked item follows 5, and 4 goes too, so the search runs backwards to the liked item 3.
    QTest::newRow("filtered: the liked item before")
        << 5 << none << Indices{1, 3, 5} << true << Indices{5, 4} << Indices{0, 1, 2, 3}
        << Indices{3} << 3 << true;
    // Without 3 the filter would show nothing. It is switched off, and the current item becomes 0,
    // the first of the list, rather than 4, which followed 3.
    QTest::newRow("filtered: the only liked item")
        << 3 << none << Indices{3} << true << Indices{3} << Indices{0, 1, 2, 4, 5} << Indices{0}
        << 0 << false;
    // Item 2 is current but not liked, so the filter hides it. Its removal switches the filter off
    // even though the liked item 1 is still listed, and 1 is now first in the list.
    QTest::newRow("filtered: the current item hidden")
        << 2 << none << Indices{1} << true << Indices{2, 0} << Indices{1, 3, 4, 5} << Indices{1}
        << 1 << false;
    // An emptied list leaves no current item, no selection and no filter; the body checks that the
    // likes are gone as well.
    QTest::newRow("everything") << 2 << Indices{1, 2} << Indices{1} << true
                                << Indices{0, 1, 2, 3, 4, 5} << none << none << -1 << false;
}

void TestListUpkeep::removingPicksTheNextItem() {
    QFETCH(int, current);
    QFETCH(Indices, selected);
    QFETCH(Indices, liked);
    QFETCH(bool, filter);
    QFETCH(Indices, removed);
    QFETCH(Indices, images);
    QFETCH(Indices, selection);
    QFETCH(int, newCurrent);
    QFETCH(bool, newFilter);
    GalleryModel model;
    model.browsing().setFolder(m_dir.path());
    model.browsing().setImages(allURLs());
    QSet<QString> likedNames;
    for (int index : liked)
        likedNames.insert(name(index));
    // Likes are kept by file name, while the list and the selection use full paths. They are set
    // before the filter, which depends on them.
    model.likes().setSelectedNames(likedNames);
    if (current >= 0)
        model.browsing().show(url(current));
    // A row without a selection of its own keeps what show() left. The call needs this-> because
    // the local variable urls hides the method of that name.
    if (!selected.isEmpty()) {
        const QStringList urls = this->urls(selected);
        model.browsing().setSelection(QSet<QString>(urls.cbegin(), urls.cend()));
    }
    model.browsing().setOnlySelected(filter);
    QSignalSpy notices(&model, &GalleryModel::willChange);

    const QStringList gone = urls(removed);
    model.browsing().removeFromList(QSet<QString>(gone.cbegin(), gone.cend()));
    QCOMPARE(model.browsing().images(), urls(images));
    const QStringList stillSelected = urls(selection);
    QCOMPARE(model.browsing().selection(),
             QSet<QString>(stillSelected.cbegin(), stillSelected.cend()));
    QCOMPARE(model.browsing().currentURL(),
             newCurrent < 0 ? std::nullopt : std::optional(url(newCurrent)));
    QCOMPARE(model.browsing().onlySelected(), newFilter);
    // Six images left means that no listed item was removed, and then the views must not be told
    // of a change.
    if (images.size() == itemCount)
        QCOMPARE(notices.size(), 0);
    if (images.isEmpty())
        QVERIFY(model.likes().selectedNames().isEmpty());
}

// An empty order column means that the folder has no custom order and is sorted by name.
void TestListUpkeep::insertingKeepsTheFolderOrder_data() {
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    // Expected equals listed here, so the body also demands that no change notice was sent.
    QTest::newRow("already listed") << none << QStringList{"a.jpg", "c.jpg"} << QStringList{"c.jpg"}
                                    << QStringList{"a.jpg", "c.jpg"};
    // The listed a.jpg is skipped and only b.jpg goes in, at its sorted place instead of at the
    // end.
    QTest::newRow("between its neighbours")
        << none << QStringList{"a.jpg", "c.jpg"} << QStringList{"b.jpg", "a.jpg"}
        << QStringList{"a.jpg", "b.jpg", "c.jpg"};
    // Compared as plain text, img10.jpg would come before img2.jpg; the digits have to be read as
    // numbers.
    QTest::newRow("numbers by value")
        << none << QStringList{"img2.jpg", "img10.jpg"}
        << QStringList{"img11.jpg", "img3.jpg", "img1.jpg"}
        << QStringList{"img1.jpg", "img2.jpg", "img3.jpg", "img10.jpg", "img11.jpg"};
    QTest::newRow("letter case ignored")
        << none << QStringList{"Apple.jpg", "cherry.jpg"} << QStringList{"banana.jpg"}
        << QStringList{"Apple.jpg", "banana.jpg", "cherry.jpg"};
    // Repeats within one call count once, just like names already listed.
    QTest::newRow("given twice") << none << QStringList{"a.jpg"} << QStringList{"b.jpg", "b.jpg"}
                                 << QStringList{"a.jpg", "b.jpg"};
    QTest::newRow("into an empty list")
        << none << none << QStringList{"b.mov", "a.jpg"} << QStringList{"a.jpg", "b.mov"};
    // The saved order runs against the alphabet, so b.jpg lands between c.jpg and a.jpg only if
    // that order is used.
    QTest::newRow("custom order: its saved place")
        << QStringList{"c.jpg", "b.jpg", "a.jpg"} << QStringList{"c.jpg", "a.jpg"}
        << QStringList{"b.jpg"} << QStringList{"c.jpg", "b.jpg", "a.jpg"};
    // Neither b.jpg nor d.jpg has a saved place. Such names follow the saved ones and are sorted
    // by name among themselves, so b.jpg goes before d.jpg.
    QTest::newRow("custom order: after the named ones")
        << QStringList{"c.jpg", "a.jpg"} << QStringList{"c.jpg", "a.jpg", "d.jpg"}
        << QStringList{"b.jpg"} << QStringList{"c.jpg", "a.jpg", "b.jpg", "d.jpg"};
}

void TestListUpkeep::insertingKeepsTheFolderOrder() {
    QFETCH(QStringList, order);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, expected);
    // A folder of its own per row, since the custom order lives for the whole process.
    const QString folder = m_dir.filePath(QTest::currentDataTag());
    const auto inFolder = [&folder](const QStringList& names) {
        QStringList urls;
        for (const QString& name : names)
            urls.append(folder + "/" + name);
        return urls;
    };
    // Set before the model opens the folder, so that the order is in place when the insertion
    // looks for positions.
    if (!order.isEmpty())
        FolderOrder::set(order, folder);
    GalleryModel model;
    model.browsing().setFolder(folder);
    model.browsing().setImages(inFolder(listed));
    if (!listed.isEmpty())
        model.browsing().show(inFolder(listed).first());
    // Taken after show(), as the state that the insertion must leave alone. For an empty list
    // there is no current item, and the insertion must not choose one.
    const std::optional<QString> current = model.browsing().currentURL();
    const QSet<QString> selection = model.browsing().selection();
    QSignalSpy notices(&model, &GalleryModel::willChange);

    model.browsing().insertIntoList(inFolder(inserted));
    QCOMPARE(model.browsing().images(), inFolder(expected));
    QCOMPARE(model.browsing().currentURL(), current);
    QCOMPARE(model.browsing().selection(), selection);
    // One call sends one notice however many files it adds: "numbers by value" adds three and
    // still expects 1.
    QCOMPARE(notices.size(), expected == listed ? 0 : 1);
}

void TestListUpkeep::aBatchOnlyCollects() {
    GalleryModel model;
    model.browsing().setFolder(m_dir.path());
    model.browsing().setImages(urls({0, 1, 2}));
    model.browsing().show(url(1));
    ChangeEngine& engine = model.changes().engine();
    // Opens the pending list by hand, which puts the engine into its collecting state without
    // running a real batch.
    engine.m_pendingList.emplace();
    QSignalSpy notices(&model, &GalleryModel::willChange);
    engine.removeFromList({url(1)});
    auto inserting = engine.insertIntoList(urls({4, 3}));
    // The task is already finished when it is returned, so collecting has not suspended to wait
    // for anything.
    QVERIFY(inserting.isReady());
    engine.removeFromList({url(12)});
    QCOMPARE(notices.size(), 0);
    QCOMPARE(model.browsing().images(), urls({0, 1, 2}));
    // Paths are noted in call order with no look at the list: 12 is recorded although it is not
    // listed, and 4 stays ahead of 3.
    QCOMPARE(engine.m_pendingList->removed, urls({1, 12}));
    QCOMPARE(engine.m_pendingList->added, urls({4, 3}));
}

// Files that fill the empty list outside a change (a rename that gives a file back a photo's
// name) bring the folder's likes and clips after them, as its records say.
void TestListUpkeep::fillingTheEmptyListReadsTheRecords() {
    const QString folder = m_dir.filePath("refilled");
    fixtures::writeImage(folder + "/a.jpg", 16, 12);
    fixtures::writeImage(folder + "/b.jpg", 16, 12);
    SelectionStore store(folder, folder + "/Liked");
    // The like is written to the folder's records before the model exists, so the model can learn
    // of it only by reading them.
    QVERIFY(store.select(folder + "/b.jpg").ok());
    GalleryModel model;
    model.browsing().setFolder(folder);
    // Both files are on disk, yet the list starts out empty, which is the condition for reading
    // the records on insertion.
    model.browsing().showEmptyFolder();

    model.browsing().insertIntoList({folder + "/b.jpg", folder + "/a.jpg"});

    QCOMPARE(model.browsing().images(), QStringList({folder + "/a.jpg", folder + "/b.jpg"}));
    // The list is right as soon as the call returns, but the likes arrive later, so this check
    // keeps the event loop running until they do.
    QTRY_COMPARE(model.likes().selectedNames(), QSet<QString>{"b.jpg"});
    QCOMPARE(model.browsing().selectedCount(), 1);
}

MORVANE_TEST_MAIN(TestListUpkeep)
#include "test_list_upkeep.moc"
