// The filmstrip, the grid and the item menu on the offscreen platform, over a real model of a
// real temporary folder.
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "support/test_home.h"
#include "thumbnail_fixtures.h"
#include "ui/grid/filmstrip.h"
#include "ui/grid/grid_view.h"

#include <QAccessible>
#include <QDir>
#include <QScrollBar>

using namespace changefixtures;
using namespace thumbnails;

// These tests drive the views through the model and by mouse. Shown<View> bundles a model over a
// temporary folder with the rows, the view and its pipeline. The usual path is to change the
// model, call settle() so that the view catches up, then read cells, rectangles or the selection.
// Changes that reach the disk, such as likes and trashing, go through a queue and need drained()
// before settle(). Mouse clicks are different: their effect on the model is checked straight after
// the event.
class TestThumbnailViews : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and every data row, so files trashed by one
    // run are not there for the next.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void chosenMarksNeedTwoOrMore();
    void likingRedrawsOnlyItsRowAndGridSizeLeavesTheStrip();
    void theStripCentresTheCurrentItem();
    void modifierClicksReachTheModel();
    void clicksActWhenTheButtonComesUp();
    void columnCount_data();
    void columnCount();
    void widerGridReportsItsColumnsOnce();
    void doubleClickShowsTheItemAlone();
    void arrowingScrollsTheLeastNeeded();
    void menuEntries_data();
    void menuEntries();
    void likeFromOutsideTheSelectionLikesThatItemAlone();
    void gridSitsInTheMiddle_data();
    void gridSitsInTheMiddle();
    void rowsTellAssistiveTechnologyWhatIsSelected();
    void theCurrentCellStaysInViewAsTheListChanges_data();
    void theCurrentCellStaysInViewAsTheListChanges();
    void picturesJustOffScreenLoadAndFarOnesNever();
    void aHiddenViewAsksForNoPictures();
};

void TestThumbnailViews::chosenMarksNeedTwoOrMore() {
    Shown<Filmstrip> strip({"a.jpg", "b.jpg", "c.jpg"});
    strip.model.browsing().show(strip.item(1));
    settle();
    // A single selected item is current but not chosen: the mark for a selection appears from two
    // items on.
    QCOMPARE(strip.cell(1).chosen, false);
    QCOMPARE(strip.cell(1).active, true);

    // The second argument names the current item, which is one of those selected.
    strip.model.browsing().setSelection({strip.item(0), strip.item(1)}, strip.item(1));
    settle();
    QCOMPARE(strip.cell(0).chosen, true);
    QCOMPARE(strip.cell(0).active, false);
    QCOMPARE(strip.cell(1).chosen, true);
    QCOMPARE(strip.cell(1).active, true);
    QCOMPARE(strip.cell(2).chosen, false);

    // Back to one: the item left selected loses its mark though its own row did not change.
    strip.model.browsing().click(strip.item(0), Qt::ControlModifier);
    settle();
    QCOMPARE(strip.model.browsing().selection(), QSet<QString>{strip.item(1)});
    QCOMPARE(strip.cell(0).chosen, false);
    QCOMPARE(strip.cell(1).chosen, false);
}

void TestThumbnailViews::likingRedrawsOnlyItsRowAndGridSizeLeavesTheStrip() {
    Shown<Filmstrip> strip({"a.jpg", "b.jpg", "c.jpg"});
    strip.model.browsing().show(strip.item(2));
    settle();
    // The spy starts after settle(), so the updates caused by show() are not counted.
    QSignalSpy changed(&strip.rows, &QAbstractItemModel::dataChanged);

    // Grid size belongs to the view state that grid and strip share. The strip keeps its own
    // constant cell size and must not even report a change.
    strip.model.view().changeGridSize(30);
    settle();
    QCOMPARE(changed.size(), 0);
    QCOMPARE(strip.view.cells().cellSize(), Filmstrip::cellSize);

    // Acts on the current item, which is row 2.
    strip.model.likes().toggleLike();
    QVERIFY(drained(strip.model));
    settle();
    QCOMPARE(changed.size(), 1);
    // Both ends of the reported range are checked, since a range from row 2 to a later row, or
    // from an earlier one, would redraw neighbours too.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
    QCOMPARE(strip.cell(2).selected, true);
    QCOMPARE(strip.cell(1).selected, false);
}

void TestThumbnailViews::theStripCentresTheCurrentItem() {
    Shown<Filmstrip> strip(numbered(60));
    // Row 30 of 60 has enough cells on either side to reach the middle; near an end the scroll
    // range would stop it short.
    strip.model.browsing().show(strip.item(30));
    settle();
    strip.view.resize(400, Filmstrip::height);
    strip.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip.view));
    const int middle = strip.view.viewport()->width() / 2;
    // One pixel of slack covers the rounding when odd widths are halved.
    QVERIFY(qAbs(strip.centreOf(30).x() - middle) <= 1);

    strip.model.browsing().navigate(1);
    settle();
    QVERIFY(qAbs(strip.centreOf(31).x() - middle) <= 1);

    // Scrolls the strip away while it is hidden. Showing it has to centre the current item again
    // by itself, as neither a model change nor settle() follows.
    strip.view.hide();
    strip.view.horizontalScrollBar()->setValue(0);
    strip.view.show();
    QVERIFY(qAbs(strip.centreOf(31).x() - middle) <= 1);
}

void TestThumbnailViews::modifierClicksReachTheModel() {
    Shown<GridView> grid(numbered(6));
    grid.view.resize(800, 600);
    grid.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    grid.model.browsing().show(grid.item(1));
    settle();

    QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, Qt::ControlModifier, grid.centreOf(3));
    QCOMPARE(grid.model.browsing().selection(), QSet<QString>({grid.item(1), grid.item(3)}));
    // Shift extends from the cell clicked last, 3, up to 5 and keeps item 1 from before, which
    // gives 1, 3, 4 and 5.
    QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, grid.centreOf(5));
    QCOMPARE(grid.model.browsing().selection(),
             QSet<QString>({grid.item(1), grid.item(3), grid.item(4), grid.item(5)}));
    // A plain click drops the whole selection and leaves the clicked item alone and current.
    QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, Qt::NoModifier, grid.centreOf(0));
    QCOMPARE(grid.model.browsing().selection(), QSet<QString>{grid.item(0)});
    QCOMPARE(grid.model.browsing().currentURL(), grid.item(0));
}

namespace {

// A press acts on nothing until the button comes up on the same cell; a press dragged to another
// cell clicks neither.
template <typename View> void clickOnRelease() {
    Shown<View> shown(numbered(6));
    shown.view.resize(800, 600);
    shown.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
    shown.model.browsing().show(shown.item(1));
    settle();
    // Mouse events go to the viewport, because that is the widget of an item view that receives
    // them.
    QWidget* cells = shown.view.viewport();

    // The press carries no modifier and the release carries Control. Item 3 joins item 1 below
    // just because the modifier is read on release; read on press, it would have replaced item 1.
    QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, shown.centreOf(3));
    QCOMPARE(shown.model.browsing().currentURL(), shown.item(1));
    QTest::mouseRelease(cells, Qt::LeftButton, Qt::ControlModifier, shown.centreOf(3));
    QCOMPARE(shown.model.browsing().selection(), QSet<QString>({shown.item(1), shown.item(3)}));
    QCOMPARE(shown.model.browsing().currentURL(), shown.item(3));

    // Press on 4, release on 2. Neither may become current, and the selection from the first half
    // stays.
    QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, shown.centreOf(4));
    QTest::mouseMove(cells, shown.centreOf(2));
    QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, shown.centreOf(2));
    QCOMPARE(shown.model.browsing().selection(), QSet<QString>({shown.item(1), shown.item(3)}));
    QCOMPARE(shown.model.browsing().currentURL(), shown.item(3));
}

} // namespace

void TestThumbnailViews::clicksActWhenTheButtonComesUp() {
    clickOnRelease<GridView>();
    // A failed check inside the template returns from the template alone, so the outcome is asked
    // for before the second view is tried.
    if (!QTest::currentTestFailed())
        clickOnRelease<Filmstrip>();
}

// Five pictures of 160 would fill 800 exactly, yet four are expected, since the cells also need
// room around them; 886 is wide enough for five. A width of 0, or one too small for a single cell,
// still gives 1, so code that divides by the column count never meets zero.
void TestThumbnailViews::columnCount_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("gridSize");
    QTest::addColumn<int>("columns");
    QTest::newRow("800 at 160") << 800.0 << 160.0 << 4;
    QTest::newRow("800 at 90") << 800.0 << 90.0 << 7;
    QTest::newRow("width 0") << 0.0 << 160.0 << 1;
    QTest::newRow("below one column") << 100.0 << 320.0 << 1;
    QTest::newRow("five exactly") << 886.0 << 160.0 << 5;
}

void TestThumbnailViews::columnCount() {
    QFETCH(double, width);
    QFETCH(double, gridSize);
    QTEST(GridView::columnsFor(width, gridSize), "columns");
}

void TestThumbnailViews::widerGridReportsItsColumnsOnce() {
    Shown<GridView> grid(numbered(12));
    grid.model.view().setGridSize(160);
    settle();
    grid.view.resize(800, 1200);
    grid.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    QCOMPARE(grid.model.view().gridColumns(), 4);
    // The cells lie in as many columns as the model is told.
    QCOMPARE(grid.centreOf(4).y() > grid.centreOf(3).y(), true);
    // Made after the first layout, so that the report of the initial four columns is not counted.
    QSignalSpy reported(&grid.view, &GridView::columnsChanged);

    // 920 lies above the 886 that five columns need at size 160, so exactly one step, from 4 to 5,
    // is crossed.
    grid.view.resize(920, 1200);
    settle();
    QCOMPARE(reported.size(), 1);
    QCOMPARE(grid.model.view().gridColumns(), 5);
    // Item 4 moves up from the start of the second row to the end of the first. The cells may be
    // laid out later than the count is reported, hence the retrying comparison.
    QTRY_COMPARE(grid.centreOf(4).y(), grid.centreOf(0).y());
    QCOMPARE(grid.centreOf(5).y() > grid.centreOf(4).y(), true);
}

void TestThumbnailViews::doubleClickShowsTheItemAlone() {
    Shown<GridView> grid(numbered(6));
    grid.model.view().setViewMode(ViewMode::grid);
    grid.view.resize(800, 600);
    grid.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    // Starts from a selection of two, to prove that the double click replaces it and does not add
    // to it.
    grid.model.browsing().setSelection({grid.item(0), grid.item(1)}, grid.item(0));
    settle();

    QTest::mouseDClick(grid.view.viewport(), Qt::LeftButton, Qt::NoModifier, grid.centreOf(4));
    QCOMPARE(grid.model.browsing().selection(), QSet<QString>{grid.item(4)});
    QCOMPARE(grid.model.browsing().currentURL(), grid.item(4));
    QCOMPARE(grid.model.view().viewMode(), ViewMode::single);
}

void TestThumbnailViews::arrowingScrollsTheLeastNeeded() {
    Shown<GridView> grid(numbered(100));
    grid.model.view().setGridSize(90);
    grid.model.browsing().show(grid.item(0));
    settle();
    grid.view.resize(800, 400);
    grid.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    // Read after the view is shown, because the count depends on the width the view really has.
    const int columns = grid.model.view().gridColumns();
    const QRect viewport = grid.view.viewport()->rect();
    QCOMPARE(grid.view.verticalScrollBar()->value(), 0);

    // Down by rows until the current cell would leave the bottom edge.
    int row = 0;
    // Adding the column count moves straight down one row. The loop stops when the next cell is no
    // longer wholly inside, so row ends as the lowest row that is fully visible without scrolling.
    while (viewport.contains(grid.view.visualRect(grid.rows.index(row + columns))))
        row += columns;
    grid.model.browsing().show(grid.item(row + columns));
    settle();
    const QRect shown = grid.view.visualRect(grid.rows.index(row + columns));
    QVERIFY(viewport.contains(shown));
    // Only just: the row above is still whole on screen.
    QVERIFY(viewport.contains(grid.view.visualRect(grid.rows.index(row))));
    QVERIFY(grid.view.verticalScrollBar()->value() > 0);
}

// A "-" stands for a separator. Open and Rename are offered for one item alone, and the other
// wordings depend on how many items are selected and how many of them are liked.
void TestThumbnailViews::menuEntries_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<QStringList>("liked");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("one liked item") << 1 << QStringList{"000.jpg"}
                                    << QStringList{"Open",
                                                   "Unlike",
                                                   "New Folder with Selection (1 Items)…",
                                                   "Add to Project",
                                                   "Rename…",
                                                   "Show in File Manager",
                                                   "-",
                                                   "Move to Trash"};
    // With a mixed selection the entry likes what is not yet liked, so it counts 3 - 1 = 2 items,
    // while the folder and Trash entries count all three.
    QTest::newRow("three, one liked") << 3 << QStringList{"001.jpg"}
                                      << QStringList{"Like 2 Items",
                                                     "New Folder with Selection (3 Items)…",
                                                     "Add to Project",
                                                     "Show in File Manager",
                                                     "-",
                                                     "Move 3 Items to Trash"};
    // Unlike appears for a group once every item in it is liked, and then counts them all.
    QTest::newRow("three, all liked") << 3 << QStringList{"000.jpg", "001.jpg", "002.jpg"}
                                      << QStringList{"Unlike 3 Items",
                                                     "New Folder with Selection (3 Items)…",
                                                     "Add to Project",
                                                     "Show in File Manager",
                                                     "-",
                                                     "Move 3 Items to Trash"};
}

void TestThumbnailViews::menuEntries() {
    QFETCH(int, items);
    QFETCH(QStringList, liked);
    Shown<GridView> grid(numbered(4));
    // Likes are given as file names, whereas the selection below is made of full item paths.
    grid.model.likes().setSelectedNames(QSet<QString>(liked.begin(), liked.end()));
    QSet<QString> selection;
    for (int row = 0; row < items; ++row)
        selection.insert(grid.item(row));
    grid.model.browsing().setSelection(selection, grid.item(0));
    settle();
    // The menu is opened on row 0, which is in the selection for every data row, so it speaks for
    // the whole selection.
    QTEST(grid.menu(0), "entries");
}

void TestThumbnailViews::likeFromOutsideTheSelectionLikesThatItemAlone() {
    Shown<Filmstrip> strip({"a.jpg", "b.jpg", "c.jpg"});
    strip.model.browsing().setSelection({strip.item(0), strip.item(1)}, strip.item(0));
    settle();
    // Row 2 is outside the selection of two. Its menu starts with Open, the entry for a single
    // item, so it does not speak for the selected pair.
    QCOMPARE(strip.menu(2).first(), "Open");

    strip.choose(2, "Like");
    // Choosing the entry first makes the clicked item the whole selection; without that the like
    // would land on a.jpg and b.jpg.
    QCOMPARE(strip.model.browsing().selection(), QSet<QString>{strip.item(2)});
    QCOMPARE(strip.model.browsing().currentURL(), strip.item(2));
    // The like is written through the queue, so the disk is read after the queue has emptied.
    QVERIFY(drained(strip.model));
    QCOMPARE(likedOnDisk(strip.opened.folder, strip.opened.liked), QStringList{"c.jpg"});
}

void TestThumbnailViews::gridSitsInTheMiddle_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("gridSize");
    QTest::addColumn<int>("items");
    // Two full rows of four, 8 items, fit into the height of 600, whereas 200 small cells do not.
    // The table thus covers layouts with and without a scroll bar.
    QTest::newRow("4 columns, no scrolling") << 800 << 160.0 << 8;
    QTest::newRow("5 columns, no scrolling") << 940 << 160.0 << 10;
    QTest::newRow("small cells, scrolling") << 800 << 90.0 << 200;
    QTest::newRow("large cells, scrolling") << 1000 << 320.0 << 30;
}

// The space the columns leave lies on both sides alike, whether the scroll bar shows or not.
void TestThumbnailViews::gridSitsInTheMiddle() {
    QFETCH(int, width);
    QFETCH(double, gridSize);
    QFETCH(int, items);
    Shown<GridView> grid(numbered(items));
    grid.model.view().setGridSize(gridSize);
    settle();
    grid.view.resize(width, 600);
    grid.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    // A scroll bar that appears takes width from the cells, so positions are read once the layout
    // has come to rest.
    settle();
    const int columns = grid.model.view().gridColumns();
    // The first row is whole: its last cell is where the second row does not reach.
    QCOMPARE(grid.centreOf(columns - 1).y(), grid.centreOf(0).y());
    // visualRect() counts from the viewport, which may itself be shifted inside the view. Adding
    // its x puts both edges into the view's coordinates.
    const int offset = grid.view.viewport()->x();
    const int left = offset + grid.view.visualRect(grid.rows.index(0)).left();
    // QRect::right() is the last pixel inside the rectangle; adding 1 gives the edge just past it,
    // so both gaps are measured alike.
    const int right = offset + grid.view.visualRect(grid.rows.index(columns - 1)).right() + 1;
    const QScrollBar* bar = grid.view.verticalScrollBar();
    // The middle is that of the space beside the scroll bar. With 800 available, a left edge at 20
    // and a right edge at 780 leave 20 on both sides.
    const int available = width - (bar->isVisible() ? bar->width() : 0);
    QVERIFY2(qAbs(left - (available - right)) <= 1,
             qPrintable(QString("%1 left, %2 right").arg(left).arg(available - right)));
}

void TestThumbnailViews::rowsTellAssistiveTechnologyWhatIsSelected() {
    Shown<Filmstrip> strip({"a.jpg", "b.jpg", "c.jpg"});
    strip.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip.view));
    // Qt keeps and owns this interface, so the test must not delete it. The table interface gives
    // access to the state of each cell by row.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&strip.view);
    QVERIFY(list && list->tableInterface());
    const auto selected = [&] {
        QList<bool> rows;
        for (int row = 0; row < 3; ++row)
            rows.append(list->tableInterface()->cellAt(row, 0)->state().selected);
        return rows;
    };
    strip.model.browsing().show(strip.item(1));
    settle();
    // A single current item is announced as selected, although the first test shows that its
    // chosen mark stays off. The two rules must not be merged.
    QCOMPARE(selected(), QList<bool>({false, true, false}));
    QCOMPARE(list->tableInterface()->cellAt(1, 0)->text(QAccessible::Name), QString("b.jpg"));

    // The new selection leaves out row 1, so its state has to be withdrawn while rows 0 and 2 gain
    // theirs.
    strip.model.browsing().setSelection({strip.item(0), strip.item(2)}, strip.item(2));
    settle();
    QCOMPARE(selected(), QList<bool>({true, false, true}));
    // Back to one: the current item alone, as the marks show.
    strip.model.browsing().click(strip.item(0), Qt::NoModifier);
    settle();
    QCOMPARE(selected(), QList<bool>({true, false, false}));
    // The mark follows the current item.
    strip.model.browsing().show(strip.item(2));
    settle();
    QCOMPARE(selected(), QList<bool>({false, false, true}));
}

namespace {

// The current item of a hundred, liked with every tenth, through a change of the list that leaves
// it current; its cell is marked and on screen after each step.
template <typename View> void currentCellStaysInView(const QString& change) {
    Shown<View> shown(numbered(100));
    // Item 39 is liked so that it survives the filter. Rows 0, 10 and so on to 90 add ten more,
    // which leaves eleven items when the filter is on, with the current one fifth, at position 4.
    QSet<QString> liked = {QStringLiteral("039.jpg")};
    for (int row = 0; row < 100; row += 10)
        liked.insert(paths::lastComponent(shown.item(row)));
    shown.model.likes().setSelectedNames(liked);
    shown.model.view().setGridSize(90);
    const QString current = shown.item(39);
    shown.model.browsing().show(current);
    settle();
    // Small sizes on purpose: a hundred items do not fit, so a change in the list can carry the
    // current cell off the screen.
    shown.view.resize(std::is_same_v<View, Filmstrip> ? 400 : 800,
                      std::is_same_v<View, Filmstrip> ? Filmstrip::height : 300);
    shown.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&shown.view);
    QVERIFY(list && list->tableInterface());
    const auto check = [&](const char* step) {
        // The row is looked up again from the path at every step, because each change moves the
        // item to another row.
        const std::optional<int> row = shown.model.browsing().browsingList().position(current);
        // Tests that a position exists before using it, then that the rows and the browsing list
        // agree on what lies there.
        QVERIFY2(row && shown.item(*row) == current, step);
        const QRect cell = shown.view.visualRect(shown.rows.index(*row));
        QVERIFY2(shown.view.viewport()->rect().contains(cell),
                 qPrintable(QString("%1: the cell at %2, %3 is off the screen")
                                .arg(step)
                                .arg(cell.x())
                                .arg(cell.y())));
        QVERIFY2(shown.cell(*row).active, step);
        QVERIFY2(list->tableInterface()->cellAt(*row, 0)->state().selected, step);
        // The strip centres it unless it lies near an end.
        const QScrollBar* bar = shown.view.horizontalScrollBar();
        // At either end of its range the bar cannot scroll further, so a cell near the end may
        // rightly sit off centre. The condition is an ordinary if, so the body is compiled for
        // both views and runs for the strip.
        if (std::is_same_v<View, Filmstrip> && bar->value() > bar->minimum() &&
            bar->value() < bar->maximum())
            QVERIFY2(qAbs(cell.center().x() - shown.view.viewport()->width() / 2) <= 1, step);
    };
    check("shown");
    // The checks inside the lambda return from the lambda alone, so every step has to ask whether
    // it failed before going on.
    if (QTest::currentTestFailed())
        return;

    if (change == "filter") {
        shown.model.browsing().setFilter(true);
        settle();
        check("the filter on");
        if (QTest::currentTestFailed())
            return;
        // Turning the filter off brings the item back from position 4 to 39, so the view has to
        // scroll a second time.
        shown.model.browsing().setFilter(false);
        settle();
        check("the filter off");
    } else if (change == "order") {
        QStringList names;
        // Prepending reverses the order, which sends the current item from row 39 to row 60, that
        // is 99 - 39.
        for (const QString& item : shown.model.browsing().images())
            names.prepend(paths::lastComponent(item));
        QVERIFY(shown.model.files().arrange({}, shown.opened.folder, names));
        QVERIFY(drained(shown.model));
        settle();
        check("sorted anew");
    } else {
        // Every photo before it goes to the Trash and comes back.
        std::vector<Change> parts;
        // Rows 0 to 38, everything ahead of the current item, which therefore falls from row 39 to
        // row 0.
        for (int row = 0; row < 39; ++row)
            parts.push_back(
                changefixtures::change(Change::Trash{}, shown.opened.folder, shown.item(row)));
        // The 39 parts go in as one batch, so the single last entry of the undo stack stands for
        // all of them.
        shown.model.changes().perform(batch(std::move(parts), "Trash", shown.opened.folder));
        QVERIFY(drained(shown.model));
        settle();
        check("those before it trashed");
        if (QTest::currentTestFailed())
            return;
        // Turned back by hand, so the current item stays as it is.
        const Change done = shown.model.changes().undoStack().last();
        // The change is captured by value, since the engine may call the function after this
        // statement has ended. Running it on the engine directly, with a callback that does
        // nothing, leaves the selection alone.
        shown.model.changes().engine().run([done] { return std::optional<Change>(done); }, false,
                                           {}, [](const Change&, const Change&) {});
        QVERIFY(drained(shown.model));
        settle();
        // The whole list must be back before the position is checked, with the item at row 39
        // again.
        QCOMPARE(shown.model.browsing().images().size(), 100);
        check("those before it put back");
    }
}

} // namespace

void TestThumbnailViews::theCurrentCellStaysInViewAsTheListChanges_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("change");
    // Two views times three changes make six rows. The template tests for "filter" and "order" by
    // name and treats any other string as the trash case, so a new name here needs a branch there.
    for (const bool grid : {false, true}) {
        for (const char* change : {"filter", "order", "put back"})
            QTest::addRow("%s, %s", grid ? "grid" : "filmstrip", change) << grid << change;
    }
}

// The current item stays current while the list around it changes; the view marks its cell and
// scrolls it into view again (the strip to its middle) after each change.
void TestThumbnailViews::theCurrentCellStaysInViewAsTheListChanges() {
    QFETCH(bool, grid);
    QFETCH(QString, change);
    if (grid)
        currentCellStaysInView<GridView>(change);
    else
        currentCellStaysInView<Filmstrip>(change);
}

// A row below the screen loads before it is scrolled to; one several screens away does not, and
// scrolling to the end leaves no loads behind for what was passed.
void TestThumbnailViews::picturesJustOffScreenLoadAndFarOnesNever() {
    Shown<GridView> grid(numbered(300));
    // Real images are written before the view is first shown, so a cell that asks finds something
    // to load.
    for (int row = 0; row < 300; ++row)
        fixtures::writeImage(grid.item(row), 32, 24);
    grid.model.view().setGridSize(90);
    grid.model.browsing().show(grid.item(0));
    settle();
    grid.view.resize(800, 400);
    grid.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    settle();
    const QRect screen = grid.view.viewport()->rect();
    int below = 0;
    // Cells are numbered along the rows, so the first one that does not touch the screen starts
    // the row just below it. The index also equals the number of cells on screen and serves as the
    // measure for the limits that follow.
    while (grid.view.visualRect(grid.rows.index(below)).intersects(screen))
        ++below;
    // Zero would mean that nothing was laid out, and 300 that everything fits; either way the
    // checks below would prove nothing.
    QVERIFY(below > 0 && below < 300);
    QTRY_VERIFY(grid.pipeline.cached(grid.item(below), true).has_value());
    // Four more screenfuls down: with 28 cells on screen, below is 28 and far is 140.
    const int far = below + 4 * below;
    QVERIFY(!grid.pipeline.cached(grid.item(far), true).has_value());
    // The limit is two screenfuls, which leaves room for the visible cells and a margin around
    // them but not for the whole list of 300.
    QVERIFY(grid.view.loader().loading() <= 2 * below);

    QScrollBar* bar = grid.view.verticalScrollBar();
    // Steps of 40 pass over the list as a user's scrolling does, so the cells in between come into
    // view and leave again.
    for (int value = 0; value <= bar->maximum(); value += 40)
        bar->setValue(value);
    // The loop can stop up to 39 short of the end when the maximum is not a multiple of 40.
    bar->setValue(bar->maximum());
    // Checked without waiting, so loads for passed cells must be dropped during the scrolling
    // itself. If they were kept, their number would grow with the distance covered.
    QVERIFY(grid.view.loader().loading() <= 3 * below);
}

// The grid lies hidden while single view shows: laid out all the same, it asks for nothing, and
// hiding a shown grid gives up what it was loading.
void TestThumbnailViews::aHiddenViewAsksForNoPictures() {
    Shown<GridView> grid(numbered(60));
    for (int row = 0; row < 60; ++row)
        fixtures::writeImage(grid.item(row), 32, 24);
    grid.model.view().setGridSize(90);
    grid.view.resize(800, 300);
    // Forces the layout that a hidden view would otherwise put off, so the cells have positions
    // and could ask for pictures.
    grid.view.doItemsLayout();
    settle();
    // Waits until the pipeline owes no answer. A load started by mistake would be finished by then
    // and show up in the cache check below.
    QTRY_COMPARE(grid.pipeline.unanswered(), 0);
    for (int row = 0; row < 60; ++row)
        QVERIFY2(!grid.pipeline.cached(grid.item(row), true), qPrintable(grid.item(row)));

    // Shown, it asks at once for the row below the screen.
    grid.view.show();
    // Read straight after show(), with no settle() between, so the requests must be made while the
    // view is being shown.
    QVERIFY(grid.view.loader().loading() > 0);
    grid.view.hide();
    // Hiding gives the loads up at once, too: the count is zero before any further event is
    // handled.
    QCOMPARE(grid.view.loader().loading(), 0);
}

// The class is declared in a source file and not in a header, so the generated moc code has to be
// included here, after the class is complete.
MORVANE_TEST_MAIN(TestThumbnailViews)
#include "test_thumbnail_views.moc"
