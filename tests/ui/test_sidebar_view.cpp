// The sidebar on the offscreen platform over a real model and a real temporary folder: what
// choosing rows does, which sections show, what redraws, and the rows' pictures.
#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/projects.h"
#include "sidebar_fixtures.h"

#include "core/motion.h"
#include "model/music_preview.h"
#include "model/sidebar_live.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/icon_theme.h"
#include "platform/reveal.h"
#include "platform/settings.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/common/inline_rename_field.h"
#include "ui/sidebar/close_project_alert.h"
#include "ui/sidebar/row_exit.h"
#include "ui/sidebar/row_fades.h"
#include "ui/sidebar/sidebar_delegate.h"
#include "ui/sidebar/sidebar_highlight.h"
#include "ui/sidebar/sidebar_locations.h"
#include "video/fake_video_maker.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

namespace {

// The names of the rows the list shows selected, sorted.
QStringList shownSelection(const SidebarFixture& f) {
    // The loop needs each selected row to stand for an item, since itemAt's result is used
    // unchecked. Files and folders are named by their path below the fixture's folder, so the
    // folder's own row gives an empty name.
    QStringList names;
    for (const QModelIndex& index : f.tree().selectionModel()->selectedIndexes()) {
        const SidebarItem item = *f.rows().itemAt(index);
        if (item.isAll() || item.isLiked())
            names.append(item.isAll() ? "All" : "Liked");
        else
            names.append(item.asNode()->url.mid(f.folder.size() + 1));
    }
    // The selection model makes no promise about order, so sorting lets the tests compare plain
    // lists.
    names.sort();
    return names;
}

// Cuts the fixture's folder and the slash after it from each path, so sub/x.jpg in that folder
// reads "sub/x.jpg". The paths must lie inside the folder, because the cut goes by length alone. A
// set has no order, hence the sort.
QStringList namesIn(const SidebarFixture& f, const QSet<QString>& paths) {
    QStringList names;
    for (const QString& path : paths)
        names.append(path.mid(f.folder.size() + 1));
    names.sort();
    return names;
}

QStringList highlightedNames(SidebarFixture& f) {
    QSet<QString> paths;
    // An item without a node goes in as "?", which the cut in namesIn turns into an empty name.
    // The list is then not empty, so a comparison with no highlighted rows still fails.
    for (const SidebarItem& item : f.view->selection().highlighted())
        paths.insert(item.asNode() ? item.asNode()->url : QString("?"));
    return namesIn(f, paths);
}

// The rows whose data changed, by name, in the order told; a range of rows as "range".
QStringList redrawn(const QSignalSpy& spy) {
    // The spy holds plain model indexes and the names are read from them here, after the fact.
    // They are right only while no row has moved since the signal. The first two arguments of
    // dataChanged are the top left and bottom right of the change, equal when one row changed.
    QStringList names;
    for (const QList<QVariant>& call : spy) {
        const QModelIndex first = call.at(0).toModelIndex();
        names.append(first == call.at(1).toModelIndex() ? first.data().toString() : "range");
    }
    return names;
}

// The roots of Locations as the rows show them.
QStringList locations(const SidebarFixture& f) {
    // Rows are read in the order the model gives them, so a comparison also checks the order of
    // the roots. Each row of the section must be a node.
    const QModelIndex section = f.rows().sectionIndex(SidebarModel::Section::locations);
    QStringList roots;
    for (int row = 0; row < f.rows().rowCount(section); ++row)
        roots.append(f.rows().itemAt(f.rows().index(row, 0, section))->asNode()->url);
    return roots;
}

// Whether the row's disclosure area holds a mark as the window shows it now: anything but one
// plain colour. Read from what the window holds rather than drawn anew, because a tree that
// redraws a row alone leaves the area beside it as it was.
bool showsMark(const SidebarFixture& f, const QModelIndex& index) {
    const QWidget* viewport = f.tree().viewport();
    const QWidget* window = viewport->window();
    const QRect item = f.tree().visualRect(index);
    // The disclosure area is what lies left of the item's own rectangle: an item starting at x =
    // 40 with a height of 24 gives a 40 by 24 area from the viewport's left edge. It is mapped to
    // the window because the grab below takes window coordinates.
    const QRect area(viewport->mapTo(window, QPoint(0, item.top())),
                     QSize(item.left(), item.height()));
    const QImage shown =
        window->windowHandle()
            ->screen()
            ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage();
    // The first pixel serves as the background colour, and one pixel that differs from it is
    // enough for a mark. An empty grab runs neither loop and counts as no mark.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != shown.pixel(0, 0))
                return true;
        }
    }
    return false;
}

// The last path components of the Locations roots that the window shows with a disclosure mark,
// once each root is listed.
QStringList openableLocations(SidebarFixture& f) {
    const QModelIndex section = f.rows().sectionIndex(SidebarModel::Section::locations);
    // A root counts as listed once the loader knows its node, its children have been loaded, and
    // no load is running. Before that a missing mark would say nothing about whether the folder is
    // empty.
    const auto listed = [&] {
        for (int row = 0; row < f.rows().rowCount(section); ++row) {
            const FolderItem* node =
                f.loader.find(f.rows().itemAt(f.rows().index(row, 0, section))->asNode()->url);
            if (!node || node->state() == FolderItem::Children::notLoaded || node->isLoading())
                return false;
        }
        return true;
    };
    // A timeout gives a list that no expected list equals, so the caller's comparison fails and
    // prints the reason.
    if (!QTest::qWaitFor(listed, 5000))
        return {"not listed"};
    // The marks are read from the window's pixels, so what the listings changed has to be painted
    // before the loop looks.
    settle();
    QStringList names;
    for (int row = 0; row < f.rows().rowCount(section); ++row) {
        const QModelIndex index = f.rows().index(row, 0, section);
        if (showsMark(f, index))
            names.append(QFileInfo(f.rows().itemAt(index)->asNode()->url).fileName());
    }
    return names;
}

// Takes the place of a real player, so that tests can start and stop music without any sound. What
// is being heard is then read from the editing model.
class SilentPreview final : public MusicPreview {
public:
    void play(const QString&) override {}
    void stop() override {}
};

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name and
// "_data" where there is one. Nearly every test builds its own fixture, but Settings outlives
// them, so a test that changes a setting which init does not clear puts it back at its end.
class TestSidebarView : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. Several tests compare icons or require one that is not
    // null, so the theme has to be there before a fixture is made.
    void initTestCase() { setUpIconTheme(); }
    // Which sections are open is kept across runs; every test starts with both open.
    void init() {
        // The keys are removed rather than set, so the tests start from the view's defaults. Qt
        // Test calls init before every data row too, so a section closed by one case does not stay
        // closed for the next. The reduceMotion setting is not cleared here.
        Settings::current().remove(SidebarView::recentsExpandedKey);
        Settings::current().remove(SidebarView::locationsExpandedKey);
    }
    void choosingRows_data();
    void choosingRows();
    void rightClicksOnlyAskForAMenu_data();
    void rightClicksOnlyAskForAMenu();
    void withoutAFolderAllAndLikedAreDisabled();
    void typingSwapsRecentsAndLocationsForResults();
    void trashRowFollowsTheTrashedCount();
    void aTrashNothingShowsIsToldOf();
    void theTrashRowLeavesAsItCame_data();
    void theTrashRowLeavesAsItCame();
    void closedSectionsStayClosedAfterARestart();
    void steppingRedrawsOnlyTheTwoRows();
    void aBurstOfChangesFollowsOnce();
    void aLikeRaisesTheLikedBadgeAlone();
    void rowPictures();
    void aFilesRowShowsAFilesIcon();
    void aPictureThatComesLaterFadesIn_data();
    void aPictureThatComesLaterFadesIn();
    void theSameFolderUnderTwoRootsIsTwoRows();
    void locationsAreTheUserFoldersThatExist();
    void onlyFoldersWithSomethingInThemOpen();
    void renamingARowOpensItsFieldThere();
    void aRowNameThatHidesTheItemIsRefused();
    void theProjectPlaceholderReadsAsANote();
    void projectsShowOpenWithTheirFiles();
    void projectRowsRenameAndClose();
    // Qt Test finds a test's data by its name, so this slot is needed to give the dot the same two
    // cases as the Trash row: reduceMotion off and on.
    void theEditingDotScalesAndFadesInAndOut_data() { theTrashRowLeavesAsItCame_data(); }
    void theEditingDotScalesAndFadesInAndOut();
    void aMusicRowsButtonPlaysAndStops();
    void aProjectFileRowIsChosenWhenThePressEnds_data();
    void aProjectFileRowIsChosenWhenThePressEnds();
    void aProjectFileThatIsGoneSaysSo();
    void rowHelpNamesTheButtonOrMarkUnderThePointer_data();
    void rowHelpNamesTheButtonOrMarkUnderThePointer();
    void theCurrentRowFollowsARecentFolderThatMoves();
};

// Each click is a row name, "^" first for a Ctrl-click.
void TestSidebarView::choosingRows_data() {
    // An empty openFolder means the fixture's folder stays open. "selected" is the browsing
    // model's multiple selection, "highlighted" the view's own highlight, and "shown" what the
    // list paints as selected. The cases are there to show where the three differ.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("likedOnly");
    QTest::addColumn<QString>("openFolder");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("highlighted");
    QTest::addColumn<QStringList>("shown");

    // The Liked row is painted as selected but is not part of the highlight, and turning the
    // filter on leaves the current photo as it was.
    QTest::newRow("Liked turns the filter on")
        << QStringList{"Liked"} << true << ""
        << "a.jpg" << QStringList{} << QStringList{} << QStringList{"Liked"};
    QTest::newRow("All turns it off again")
        << QStringList{"Liked", "All"} << false << ""
        << "a.jpg" << QStringList{} << QStringList{} << QStringList{"All"};
    // All does not join a selection: the highlight of b.jpg goes even with Ctrl held, while b.jpg
    // stays the current photo.
    QTest::newRow("Ctrl-click on All drops the file rows")
        << QStringList{"b.jpg", "^All"} << false << ""
        << "b.jpg" << QStringList{} << QStringList{} << QStringList{"All"};
    // One file is highlighted and current but makes no multiple selection, so "selected" stays
    // empty.
    QTest::newRow("a file of the open folder is shown")
        << QStringList{"c.jpg"} << false << ""
        << "c.jpg" << QStringList{} << QStringList{"c.jpg"} << QStringList{"c.jpg"};
    // The names are sorted, so c.jpg being clicked first does not show in the lists. The order of
    // the clicks shows in the current photo, a.jpg.
    QTest::newRow("two files are selected, the newly clicked one current")
        << QStringList{"c.jpg", "^a.jpg"} << false << ""
        << "a.jpg" << QStringList{"a.jpg", "c.jpg"} << QStringList{"a.jpg", "c.jpg"}
        << QStringList{"a.jpg", "c.jpg"};
    // The expected names stay relative to the fixture's folder even though "sub" is now the open
    // one.
    QTest::newRow("a file of another folder opens it")
        << QStringList{"sub/x.jpg"} << false << "sub"
        << "sub/x.jpg" << QStringList{} << QStringList{"sub/x.jpg"} << QStringList{"sub/x.jpg"};
    // Clicking a folder's row neither opens it nor changes the current photo. Compare the case
    // above, where a file inside the folder does both.
    QTest::newRow("a folder is only highlighted")
        << QStringList{"sub"} << false << ""
        << "a.jpg" << QStringList{} << QStringList{"sub"} << QStringList{"sub"};
}

void TestSidebarView::choosingRows() {
    QFETCH(QStringList, clicks);
    QFETCH(bool, likedOnly);
    QFETCH(QString, openFolder);
    QFETCH(QString, current);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, highlighted);
    QFETCH(QStringList, shown);
    SidebarFixture f;
    // The rows to click include one inside "sub", which has a place on screen only once the
    // folders above it are expanded.
    QVERIFY(f.expandAll());
    QCOMPARE(shownSelection(f), QStringList{"All"});

    // A leading "^" is cut off and becomes the Ctrl modifier, so "^a.jpg" clicks a.jpg with Ctrl
    // held. Each click is followed to its end before the next, since a Ctrl-click builds on the
    // highlight left by the one before.
    for (const QString& click : clicks) {
        if (click.startsWith('^'))
            f.click(click.mid(1), Qt::ControlModifier);
        else
            f.click(click);
        settle();
    }
    const QString folder = openFolder.isEmpty() ? f.folder : f.path(openFolder);
    // Opening another folder may take a while, so the folder and the current photo are waited for.
    // The plain comparisons after them rely on that wait.
    QTRY_COMPARE(f.model.browsing().folder(), std::optional(folder));
    QTRY_COMPARE(f.model.browsing().currentURL(), std::optional(f.path(current)));
    QCOMPARE(f.model.browsing().onlySelected(), likedOnly);
    // The model's selection counts only while it holds several files. Otherwise an empty set is
    // compared, whatever selection() returns.
    QCOMPARE(namesIn(f, f.model.browsing().isMultiSelection() ? f.model.browsing().selection()
                                                              : QSet<QString>()),
             selected);
    QCOMPARE(highlightedNames(f), highlighted);
    QTRY_COMPARE(shownSelection(f), shown);
}

// A right-click on a row changes nothing: it asks for the menu of that row, or of the highlighted
// rows when it lands on one of them. Each name is a row, "^" first for a Ctrl-click beforehand.
void TestSidebarView::rightClicksOnlyAskForAMenu_data() {
    // "before" holds the clicks that set up the highlight, "row" is where the right-click lands,
    // and "menuRows" are the rows the menu should be for, sorted by name.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("menuRows");

    QTest::newRow("a file of another folder")
        << QStringList{} << "sub/x.jpg" << QStringList{"sub/x.jpg"};
    QTest::newRow("a file of the open folder") << QStringList{} << "b.jpg" << QStringList{"b.jpg"};
    QTest::newRow("Liked") << QStringList{} << "Liked" << QStringList{"Liked"};
    QTest::newRow("a folder") << QStringList{} << "sub" << QStringList{"sub"};
    // The click lands on one of two highlighted rows, so the menu is for both.
    QTest::newRow("a highlighted row")
        << QStringList{"c.jpg", "^a.jpg"} << "c.jpg" << QStringList{"a.jpg", "c.jpg"};
    // Landing beside the highlight gives a menu for that row alone, and the two rows stay
    // highlighted, as the comparisons at the end of the test check.
    QTest::newRow("a row beside the highlighted ones")
        << QStringList{"c.jpg", "^a.jpg"} << "b.jpg" << QStringList{"b.jpg"};
}

void TestSidebarView::rightClicksOnlyAskForAMenu() {
    QFETCH(QStringList, before);
    QFETCH(QString, row);
    QFETCH(QStringList, menuRows);
    SidebarFixture f;
    QVERIFY(f.expandAll());
    for (const QString& click : before) {
        if (click.startsWith('^'))
            f.click(click.mid(1), Qt::ControlModifier);
        else
            f.click(click);
        settle();
    }
    // Every case ends with a.jpg current.
    QTRY_COMPARE(f.model.browsing().currentURL(), std::optional(f.path("a.jpg")));
    // Taken after the clicks in "before" and ahead of the right-click, so the end of the test can
    // tell that the right-click changed none of it.
    const QSet<QString> selection = f.model.browsing().selection();
    const QStringList highlighted = highlightedNames(f);
    const QStringList shown = shownSelection(f);
    // Created after the setup clicks, so what is counted below comes from the right-click alone.
    QSignalSpy asked(f.view.get(), &SidebarView::contextMenuRequested);

    // The press and release of the button, then the menu request the window system makes of them.
    const QPoint at = f.tree().visualRect(f.indexOf(row)).center();
    QTest::mouseClick(f.tree().viewport(), Qt::RightButton, Qt::NoModifier, at);
    // QTest::mouseClick sends mouse events only, so the menu request has to be built and sent by
    // hand, with the same point in viewport and in screen coordinates.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, f.tree().viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.tree().viewport(), &request);
    settle();

    // Exactly one request: if the press or the release also asked for a menu, the count would be
    // two.
    QCOMPARE(asked.size(), 1);
    QStringList names;
    // The signal's first argument is the list of rows the menu is for. Anything but Liked is taken
    // to be a node here, so a case whose menu is for the All row would need a branch of its own.
    for (const SidebarItem& item : asked.first().first().value<QList<SidebarItem>>()) {
        if (item.isLiked())
            names.append("Liked");
        else
            names.append(item.asNode()->url.mid(f.folder.size() + 1));
    }
    names.sort();
    QCOMPARE(names, menuRows);
    QCOMPARE(f.model.browsing().folder(), std::optional(f.folder));
    QCOMPARE(f.model.browsing().currentURL(), std::optional(f.path("a.jpg")));
    QCOMPARE(f.model.browsing().selection(), selection);
    QVERIFY(!f.model.browsing().onlySelected());
    QCOMPARE(highlightedNames(f), highlighted);
    QCOMPARE(shownSelection(f), shown);
}

void TestSidebarView::withoutAFolderAllAndLikedAreDisabled() {
    // Passing false makes a fixture with no folder open. All and Liked are then still listed but
    // have no flags at all, so they can be neither selected nor used.
    SidebarFixture f(false);
    for (const QString name : {"All", "Liked"})
        QCOMPARE(f.rows().flags(f.indexOf(name)), Qt::NoItemFlags);
    QCOMPARE(f.indexOf("All").data(SidebarModel::badgeRole).toInt(), 0);
    QCOMPARE(f.indexOf("Liked").data().toString(), QString("Liked"));
    QVERIFY(shownSelection(f).isEmpty());
    // Recents is missing altogether rather than empty, while Locations does not depend on an open
    // folder.
    QVERIFY(!f.rows().sectionIndex(SidebarModel::Section::recents).isValid());
    QVERIFY(f.rows().sectionIndex(SidebarModel::Section::locations).isValid());
}

void TestSidebarView::typingSwapsRecentsAndLocationsForResults() {
    SidebarFixture f;
    // Sections come and go during this test, so the index is looked up at each use. One kept from
    // before the typing would be stale.
    const auto section = [&](SidebarModel::Section which) { return f.rows().sectionIndex(which); };
    QVERIFY(f.tree().isExpanded(section(SidebarModel::Section::recents)));
    QVERIFY(f.expandAll());
    // Leaves Recents open and Locations closed, so that the end of the test can tell each
    // section's state being restored from both simply opening.
    f.tree().collapse(section(SidebarModel::Section::locations));
    QSignalSpy asked(f.view.get(), &SidebarView::queryChanged);

    QTest::keyClick(&f.view->searchField(), Qt::Key_A);
    QCOMPARE(asked.size(), 1);
    // The sections are swapped as soon as the key is handled, so these checks need no waiting.
    QVERIFY(!section(SidebarModel::Section::recents).isValid());
    QVERIFY(!section(SidebarModel::Section::locations).isValid());
    QCOMPARE(section(SidebarModel::Section::results).data().toString(), QString("Results"));
    // One letter starts no search: nothing was found, and the results say so.
    QCOMPARE(f.rows().rowCount(section(SidebarModel::Section::results)), 1);
    QCOMPARE(f.rows().index(0, 0, section(SidebarModel::Section::results)).data().toString(),
             QString("No Results"));
    // The second argument says whether the search is still running. Nothing found yet and still
    // running gives the "Searching…" title with no rows under it.
    f.view->setResults({}, true);
    QCOMPARE(section(SidebarModel::Section::results).data().toString(), QString("Searching…"));
    QCOMPARE(f.rows().rowCount(section(SidebarModel::Section::results)), 0);
    // A first result brings back the "Results" title even while the search goes on.
    f.view->setResults({f.path("b.jpg")}, true);
    QCOMPARE(section(SidebarModel::Section::results).data().toString(), QString("Results"));
    QTRY_COMPARE(f.rows().rowCount(section(SidebarModel::Section::results)), 1);
    const QModelIndex result = f.rows().index(0, 0, section(SidebarModel::Section::results));
    // The location is a short text, "photos", and not the full path.
    QCOMPARE(result.data(SidebarModel::locationRole).toString(), QString("photos"));
    // Finished with nothing found: one row says so in place of the result, which is why the count
    // stays at 1.
    f.view->setResults({}, false);
    QTRY_COMPARE(f.rows().index(0, 0, section(SidebarModel::Section::results)).data().toString(),
                 QString("No Results"));
    QCOMPARE(f.rows().rowCount(section(SidebarModel::Section::results)), 1);

    // Emptying the field ends the search view. Recents and Locations return with the open and
    // closed states they had before the typing.
    f.view->searchField().clear();
    QVERIFY(!section(SidebarModel::Section::results).isValid());
    QVERIFY(f.tree().isExpanded(section(SidebarModel::Section::recents)));
    QVERIFY(!f.tree().isExpanded(section(SidebarModel::Section::locations)));
    // The folders opened inside Recents open again, as their listings come.
    QTRY_VERIFY(f.indexOf("sub").isValid() && f.tree().isExpanded(f.indexOf("sub")));
    // The empty name stands for the row of the fixture's folder itself.
    QVERIFY(f.tree().isExpanded(f.indexOf("")));
    QTRY_VERIFY(f.indexOf("sub/x.jpg").isValid());
}

void TestSidebarView::trashRowFollowsTheTrashedCount() {
    SidebarFixture f;
    // The index is kept through the whole test. That holds because rows change inside the section
    // only and the model is not reset, which the last line checks.
    const QModelIndex library = f.rows().sectionIndex(SidebarModel::Section::library);
    const auto titles = [&] {
        QStringList found;
        for (int row = 0; row < f.rows().rowCount(library); ++row)
            found.append(f.rows().index(row, 0, library).data().toString());
        return found;
    };
    QCOMPARE(titles(), (QStringList{"New Folder…", "All", "Liked"}));
    // The Trash row has to be inserted and removed in place. A reset would make the tree forget
    // its selection and which rows are expanded.
    QSignalSpy reset(&f.rows(), &QAbstractItemModel::modelReset);
    f.model.changes().setTrashedCount(1);
    QTRY_COMPARE(titles(), (QStringList{"New Folder…", "Trash", "All", "Liked"}));
    QCOMPARE(f.rows().index(1, 0, library).data(SidebarModel::badgeRole).toInt(), 1);
    // It materializes; the rows already there do not.
    const QModelIndex trash = f.rows().index(1, 0, library);
    // A progress below 1 means the row is still arriving. All, pushed from row 1 to row 2 by the
    // insertion, reports 1.0, so the arrival belongs to the new row and not to a row number.
    QVERIFY(f.view->rowArrivals().progress(trash) < 1);
    QCOMPARE(f.view->rowArrivals().progress(f.rows().index(2, 0, library)), 1.0);
    f.tree().viewport()->grab();
    QTRY_COMPARE(f.view->rowArrivals().progress(trash), 1.0);
    // Going from one to two changes the badge alone; the row leaves once the count is back at
    // zero.
    f.model.changes().setTrashedCount(2);
    QTRY_COMPARE(f.rows().index(1, 0, library).data(SidebarModel::badgeRole).toInt(), 2);
    f.model.changes().setTrashedCount(0);
    QTRY_COMPARE(titles(), (QStringList{"New Folder…", "All", "Liked"}));
    QCOMPARE(reset.size(), 0);
}

// Without a file manager or an application for folders, the Trash row's click says so in the
// window's alert, once the last way to show it has failed.
void TestSidebarView::aTrashNothingShowsIsToldOf() {
    SidebarFixture f;
    QStringList asked;
    std::function<void(bool)> answer;
    // Two ways to show a place are replaced. The first fails at once; the second records the
    // scheme it was given and keeps the callback, so the test decides when that attempt ends.
    Reveal::setDesktop(
        {[](const QString&, const QStringList&, std::function<void(bool)> done) { done(false); },
         [&](const QUrl& location, std::function<void(bool)> done) {
             asked.append(location.scheme());
             answer = std::move(done);
         }});
    // The functions above hold references to asked and answer. This guard is declared after both
    // and so runs before they are destroyed, which means the real desktop is back by the time they
    // go.
    const auto restore = qScopeGuard([] { Reveal::setDesktop(Reveal::systemDesktop()); });
    f.model.changes().setTrashedCount(1);
    const QModelIndex library = f.rows().sectionIndex(SidebarModel::Section::library);
    QModelIndex trash;
    // Row 1 is All until Trash is inserted there, so the index is fetched again at each try and
    // its title checked.
    QTRY_VERIFY((trash = f.rows().index(1, 0, library)).data().toString() == "Trash");
    QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {}, f.tree().visualRect(trash).center());
    QCOMPARE(asked, QStringList{"trash"});
    // Failing the first attempt starts the second, which stores a new callback in answer during
    // this very call. std::exchange takes the old callback out first, so it is neither overwritten
    // while it runs nor is the new one lost.
    std::exchange(answer, nullptr)(false);
    QCOMPARE(asked, (QStringList{"trash", "file"}));
    // The second attempt, by a "file" address, is still open here, so no error may show yet. It
    // appears only after that one fails too.
    QVERIFY(!f.model.view().errorMessage());
    std::exchange(answer, nullptr)(false);
    QCOMPARE(f.model.view().errorMessage(),
             std::optional<QString>("Couldn’t show the Trash: no file manager opened it. Undo puts "
                                    "back what you moved there."));
}

void TestSidebarView::theTrashRowLeavesAsItCame_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("snappy") << false;
    QTest::newRow("Reduce Motion") << true;
}

// The exit starts from the list as it stood, runs for the motion's time, and leaves the list as
// it now stands.
void TestSidebarView::theTrashRowLeavesAsItCame() {
    using namespace std::chrono_literals;
    QFETCH(bool, reduceMotion);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    // The expected length: a fixed 120 ms with reduceMotion on, otherwise whatever the snappy
    // motion defines, so a change to that motion needs no change here.
    const std::chrono::milliseconds duration = reduceMotion ? 120ms : Motion::snappy().duration;
    // Motion follows this clock, which moves only through advance. That is why progress can be
    // compared with exact values however slowly the test runs.
    testing::ManualClock clock;
    SidebarFixture f;
    QWidget& viewport = *f.tree().viewport();
    // A running exit is a child widget of the viewport, so searching for them tells how many are
    // under way.
    const auto exits = [&] { return viewport.findChildren<RowExit*>(); };
    const QModelIndex library = f.rows().sectionIndex(SidebarModel::Section::library);
    f.model.changes().setTrashedCount(1);
    // Four rows: New Folder…, Trash, All and Liked.
    QTRY_COMPARE(f.rows().rowCount(library), 4);
    // Lets the arrival of the Trash row finish, so the picture taken next shows the list at rest.
    clock.advance(1s);
    settle();
    const QImage stood = viewport.grab().toImage();

    f.model.changes().setTrashedCount(0);
    QTRY_COMPARE(f.rows().rowCount(library), 3);
    QCOMPARE(exits().size(), 1);
    // The reference is good only while the exit runs. Once the search for exits comes back empty
    // the object must not be touched.
    RowExit& exit = *exits().first();
    QCOMPARE(exit.progress(), 0.0);
    // The model has already lost the row, yet the viewport must still look exactly as before: the
    // exit's first frame is the old list, so nothing jumps.
    QCOMPARE(viewport.grab().toImage(), stood);
    clock.advance(duration / 2);
    QVERIFY(exit.progress() > 0 && exit.progress() < 1);
    const QImage halfway = viewport.grab().toImage();
    QVERIFY(halfway != stood);
    // Stops one millisecond short of the end. With 120 ms the steps are 60, 59 and 1; subtracting
    // the half instead of halving twice keeps the sum right for an odd duration too.
    clock.advance(duration - duration / 2 - 1ms);
    QVERIFY(exit.progress() < 1);
    clock.advance(1ms);
    QCOMPARE(exit.progress(), 1.0);
    QTRY_VERIFY(exits().isEmpty());
    const QImage stands = viewport.grab().toImage();
    // The list at rest must differ from the full list and also from the halfway frame, or the exit
    // would have left something painted.
    QVERIFY(stands != stood && stands != halfway);

    // Rows leaving for a search's results go at once.
    f.view->searchField().setText(QStringLiteral("x"));
    QVERIFY(exits().isEmpty());
    // init does not clear this setting, so it is put back for the tests that follow.
    Settings::current().setValue(QStringLiteral("reduceMotion"), false);
}

// The project's green dot comes as its video opens and goes as the video closes, each time along
// the snappy spring (the short ease-out under Reduce Motion).
void TestSidebarView::theEditingDotScalesAndFadesInAndOut() {
    using namespace std::chrono_literals;
    QFETCH(bool, reduceMotion);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    const std::chrono::milliseconds duration = reduceMotion ? 120ms : Motion::snappy().duration;
    testing::ManualClock clock;
    SidebarFixture f;
    FakePlayer* player = nullptr;
    // The fake maker has to be in place before openVideo is called, so that opening the video
    // needs no real playback.
    f.model.editing().setVideoMaker(fakeVideoMaker(player, std::make_shared<AudioWarmer>()));
    const QString video = f.path("v.mp4");
    f.model.projects().newProject({video});
    // Looked up at each use, so the checks follow the project's row wherever the model has it.
    const auto row = [&] { return f.rows().indexOf(SidebarItem::project(video)); };
    QTRY_VERIFY(row().isValid());
    const RowFades& dots = f.view->editingDots();
    // For a project's row the current role tells whether its video is being edited, which is what
    // the dot shows.
    const auto editing = [&] { return row().data(SidebarModel::currentRole).toBool(); };

    // The progress measures how far the change has run, not how visible the dot is. It therefore
    // goes from 0 to 1 when the dot goes as well as when it comes.
    for (const bool opening : {true, false}) {
        // As showing an item does: the video opens with it, and closes as another one shows.
        if (opening)
            f.model.editing().openVideo(video);
        else
            f.model.editing().closeVideo();
        f.model.browsing().setCurrentURL(opening ? video : f.path("a.jpg"));
        // The model's answer comes first and the fade starts later. At rest the progress is 1, so
        // waiting for 0 catches the start, and the halted clock holds it there until advance.
        QTRY_COMPARE(editing(), opening);
        // The row is drawn anew once the burst of changes has passed.
        QTRY_COMPARE(dots.progress(row()), 0.0);
        clock.advance(duration / 2);
        QVERIFY(dots.progress(row()) > 0 && dots.progress(row()) < 1);
        clock.advance(duration - duration / 2);
        QCOMPARE(dots.progress(row()), 1.0);
    }
    f.model.projects().closeProject(video);
    Settings::current().setValue(QStringLiteral("reduceMotion"), false);
}

void TestSidebarView::closedSectionsStayClosedAfterARestart() {
    SidebarFixture f;
    // show() below builds the sidebar anew, so the index must come from the model in use at that
    // moment.
    const auto recents = [&] { return f.rows().sectionIndex(SidebarModel::Section::recents); };
    QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {},
                      f.tree().visualRect(recents()).center());
    QVERIFY(!f.tree().isExpanded(recents()));
    // The closed state is written at the click, not when the sidebar goes away.
    QCOMPARE(Settings::current().boolean(SidebarView::recentsExpandedKey), std::optional(false));

    // Showing the sidebar again plays the part of a restart: the new view has only the stored
    // settings to go by. Locations was left alone and must come back open.
    f.show();
    QVERIFY(!f.tree().isExpanded(recents()));
    QVERIFY(f.tree().isExpanded(f.rows().sectionIndex(SidebarModel::Section::locations)));
}

void TestSidebarView::steppingRedrawsOnlyTheTwoRows() {
    SidebarFixture f;
    QVERIFY(f.expandAll());
    // Changes still pending from the expansion must be over before the spy is made, or they would
    // be counted as redraws caused by the step.
    settle();
    QVERIFY(f.indexOf("a.jpg").data(SidebarModel::currentRole).toBool());
    QSignalSpy changed(&f.rows(), &QAbstractItemModel::dataChanged);
    f.model.browsing().setCurrentURL(f.path("b.jpg"));
    settle();
    // The whole list is compared, so a third row redrawn, a range of rows or a row told twice
    // would fail. The row that was current is told before the one that becomes so.
    QCOMPARE(redrawn(changed), (QStringList{"a.jpg", "b.jpg"}));
    QVERIFY(!f.indexOf("a.jpg").data(SidebarModel::currentRole).toBool());
    QVERIFY(f.indexOf("b.jpg").data(SidebarModel::currentRole).toBool());
    // The open folder's row is current; another folder's is not.
    QVERIFY(f.indexOf("").data(SidebarModel::currentRole).toBool());
    QVERIFY(!f.indexOf("sub").data(SidebarModel::currentRole).toBool());
}

void TestSidebarView::aBurstOfChangesFollowsOnce() {
    SidebarFixture f;
    settle();
    QSignalSpy followed(&f.rows(), &SidebarModel::followed);
    QSignalSpy changed(&f.rows(), &QAbstractItemModel::dataChanged);
    // Odd rounds like two files and even rounds none, so the state really changes each time. The
    // fifth round is odd and leaves two liked files, the badge checked at the end.
    for (int change = 1; change <= 5; ++change) {
        f.model.changes().setTrashedCount(change);
        f.model.likes().setSelectedNames(change % 2 ? QSet<QString>{"b.jpg", "c.jpg"}
                                                    : QSet<QString>{});
    }
    settle();
    // Ten calls on two parts of the model lead to one update of the rows, made once the burst is
    // over.
    QCOMPARE(followed.size(), 1);
    QCOMPARE(redrawn(changed).count("Liked"), 1);
    QCOMPARE(f.indexOf("Liked").data(SidebarModel::badgeRole).toInt(), 2);
}

void TestSidebarView::aLikeRaisesTheLikedBadgeAlone() {
    SidebarFixture f;
    QVERIFY(f.expandAll());
    settle();
    // The fixture starts with one liked file, so the badge must go from 1 to 2.
    QCOMPARE(f.indexOf("Liked").data(SidebarModel::badgeRole).toInt(), 1);
    QSignalSpy changed(&f.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&f.rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&f.rows(), &QAbstractItemModel::rowsRemoved);
    f.model.likes().setSelectedNames({"a.jpg", "b.jpg"});
    settle();
    QCOMPARE(f.indexOf("Liked").data(SidebarModel::badgeRole).toInt(), 2);
    QCOMPARE(redrawn(changed), QStringList{"Liked"});
    // Neither count can be negative, so a sum of zero means that no row was inserted and none
    // removed. Liking a file adds no rows to the list.
    QCOMPARE(inserted.size() + removed.size(), 0);
}

// A picture in the pipeline's cache shows at once; another shows the symbol until it is
// decoded; a folder row never asks.
void TestSidebarView::rowPictures() {
    SidebarFixture f;
    QVERIFY(f.expandAll());
    ImagePipeline pipeline;
    ThumbnailLoader loader(pipeline);
    const DragState drags;
    SidebarDelegate rows(loader, drags);

    const SidebarDelegate::Icon folder = rows.iconOf(f.indexOf("sub"), 1);
    QVERIFY(!folder.picture);
    QVERIFY(!folder.icon.isNull());
    QCOMPARE(loader.loading(), 0);

    // The spy is made before the picture is asked for, so an early arrival is not missed.
    QSignalSpy arrived(&loader, &ThumbnailLoader::arrived);
    // Asking for the icon is what starts the decoding. Until it is done the row gets a symbol and
    // no picture.
    const SidebarDelegate::Icon waiting = rows.iconOf(f.indexOf("c.jpg"), 1);
    QVERIFY(!waiting.picture);
    QVERIFY(!waiting.icon.isNull());
    QCOMPARE(loader.loading(), 1);
    QVERIFY(arrived.wait(10000));
    // The signal carries the row the picture is for, so a view can redraw just that row.
    QCOMPARE(arrived.first().first().toModelIndex(), f.indexOf("c.jpg"));
    QVERIFY(rows.iconOf(f.indexOf("c.jpg"), 1).picture);

    // A second loader on the same pipeline has the picture at the first request and starts no
    // load, which shows that the cache belongs to the pipeline and not to a loader.
    ThumbnailLoader later(pipeline);
    QVERIFY(SidebarDelegate(later, drags).iconOf(f.indexOf("c.jpg"), 1).picture);
    QCOMPARE(later.loading(), 0);
}

// A file's row shows a file's icon whatever its name, such as a result renamed to a name without
// an extension; a folder's row shows the folder's, a recent folder that has gone too.
void TestSidebarView::aFilesRowShowsAFilesIcon() {
    SidebarFixture f;
    // The bytes are those of a real photo and only the name lacks an extension. The row still gets
    // a file's icon, with no picture and no load started, as the last checks show.
    fixtures::writeFile(f.path("Beach noext"), fixtures::readFile(f.path("b.jpg")));
    const QString gone = f.root.filePath("gone");
    ImagePipeline pipeline;
    ThumbnailLoader loader(pipeline);
    const DragState drags;
    const SidebarDelegate rows(loader, drags);
    // Rows of one look share one icon. The folder's row is listed on a worker.
    QTRY_VERIFY(!rows.iconOf(f.indexOf(""), 1).icon.isNull());
    // Copies of one QIcon share a cache key, so equal keys mean the same icon without comparing
    // pixels.
    const qint64 folderIcon = rows.iconOf(f.indexOf(""), 1).icon.cacheKey();

    f.model.browsing().setRecentFolders({f.folder, gone});
    // A node is its section, the root it is listed under, its own path, and whether it is a
    // folder. The missing folder is listed with false for the last, yet its row must show the
    // folder's icon.
    const SidebarItem goneRow =
        SidebarItem::node({SidebarItem::Node::Section::recents, gone, gone, false});
    QTRY_VERIFY(f.rows().indexOf(goneRow).isValid());
    QCOMPARE(rows.iconOf(f.rows().indexOf(goneRow), 1).icon.cacheKey(), folderIcon);

    // Two letters, since a single one starts no search. The results below go into the section that
    // this text brings up.
    f.view->searchField().setText(QStringLiteral("Be"));
    f.view->setResults({f.folder + "/sub", f.path("Beach noext")}, false);
    const QModelIndex results = f.rows().sectionIndex(SidebarModel::Section::results);
    QTRY_COMPARE(f.rows().rowCount(results), 2);
    // The results keep the order they were handed over in: "sub" is row 0 and the file row 1.
    const SidebarDelegate::Icon sub = rows.iconOf(f.rows().index(0, 0, results), 1);
    const SidebarDelegate::Icon file = rows.iconOf(f.rows().index(1, 0, results), 1);
    QCOMPARE(f.rows().index(1, 0, results).data().toString(), QString("Beach noext"));
    QCOMPARE(sub.icon.cacheKey(), folderIcon);
    QVERIFY(!file.icon.isNull());
    QVERIFY(file.icon.cacheKey() != folderIcon);
    QVERIFY(!file.picture);
    QCOMPARE(loader.loading(), 0);
}

void TestSidebarView::aPictureThatComesLaterFadesIn_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("fade") << false << 160;
    QTest::newRow("Reduce Motion") << true << 120;
}

void TestSidebarView::aPictureThatComesLaterFadesIn() {
    QFETCH(bool, reduceMotion);
    QFETCH(int, milliseconds);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    SidebarFixture f;
    QVERIFY(f.expandAll());
    testing::ManualClock clock;
    // These fades are made by the test on the fixture's tree, apart from the ones the view has, so
    // nothing else starts a fade in them.
    RowFades fades(&f.tree());
    const QModelIndex row = f.indexOf("c.jpg");
    // A picture at hand when its row is drawn is there at once.
    QCOMPARE(fades.progress(row), 1.0);
    // Starting the fade is what takes the row from fully shown to 0. Without it a row reports 1.0.
    fades.start(row);
    QCOMPARE(fades.progress(row), 0.0);
    // Half the time, 80 of 160 ms or 60 of 120 ms. The row is then partly faded in, while a row
    // whose fade was not started stays at 1.0.
    clock.advance(std::chrono::milliseconds(milliseconds / 2));
    QVERIFY(fades.progress(row) > 0 && fades.progress(row) < 1);
    QCOMPARE(fades.progress(f.indexOf("b.jpg")), 1.0);
    clock.advance(std::chrono::milliseconds(milliseconds - milliseconds / 2));
    QCOMPARE(fades.progress(row), 1.0);
    Settings::current().setValue(QStringLiteral("reduceMotion"), false);
}

void TestSidebarView::theSameFolderUnderTwoRootsIsTwoRows() {
    SidebarFixture f;
    f.model.browsing().setRecentFolders({f.folder, f.path("sub")});
    QVERIFY(f.expandAll());
    // Here the root and the path are both "sub". The nested row has the same path, and its
    // differing root is what makes it another row.
    const SidebarItem::Node underRoot{SidebarItem::Node::Section::recents, f.path("sub"),
                                      f.path("sub"), true};
    QTRY_VERIFY(f.rows().indexOf(SidebarItem::node(underRoot)).isValid());
    const QModelIndex nested = f.indexOf("sub");
    const QModelIndex top = f.rows().indexOf(SidebarItem::node(underRoot));
    QVERIFY(nested != top);
    QCOMPARE(f.rows().itemAt(nested), std::optional(f.recent("sub")));
    QCOMPARE(f.rows().itemAt(top), std::optional(SidebarItem::node(underRoot)));
    // Being a folder is part of what identifies a row, so the same place described as a file is
    // not found.
    SidebarItem::Node asFile = underRoot;
    asFile.isFolder = false;
    QVERIFY(!f.rows().indexOf(SidebarItem::node(asFile)).isValid());
}

// Locations lists the home folder and those of the user's folders that are there, at the names
// the user-dirs file gives them (a folder it sets to the home folder is the home folder's row),
// and follows a folder made or removed, and a name changed in that file.
void TestSidebarView::locationsAreTheUserFoldersThatExist() {
    const QString home = QDir::homePath();
    const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
    // Runs last, because it is declared first. rmdir removes empty folders only and just fails for
    // a name that is not there, so the list can hold folders from any stage of the test.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(userDirs);
        for (const QString name : {"Documents", "Téléchargements", "Photos", "Bilder"})
            QDir(home).rmdir(name);
    });
    // Covers four cases: Desktop set to the home folder gets no row of its own, Documents is not
    // mentioned and keeps its usual name, Downloads is renamed, and Pictures points to a folder
    // that does not exist yet.
    fixtures::writeFile(userDirs, "# written by a test\n"
                                  "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                  "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                                  "XDG_PICTURES_DIR=\"$HOME/Photos\"\n");
    // Downloads and Pictures exist under their usual names too, but the file points elsewhere, so
    // they must not be listed.
    for (const QString name : {"Documents", "Téléchargements", "Downloads", "Pictures"})
        QVERIFY(QDir(home).mkpath(name));
    const auto removeDefaults = qScopeGuard([&] {
        QDir(home).rmdir("Downloads");
        QDir(home).rmdir("Pictures");
    });
    SidebarFixture f;
    QTRY_COMPARE(locations(f), (QStringList{home, home + "/Documents", home + "/Téléchargements"}));

    // Photos now exists and is already named in the file, so it appears without the file changing,
    // while Documents goes with its folder.
    QVERIFY(QDir(home).mkdir("Photos"));
    QVERIFY(QDir(home).rmdir("Documents"));
    QTRY_COMPARE(locations(f), (QStringList{home, home + "/Téléchargements", home + "/Photos"}));

    QVERIFY(QDir(home).mkdir("Bilder"));
    // The new file sets Pictures alone. Downloads falls back to its usual name, a folder made
    // above, so that one comes in and Téléchargements goes.
    fixtures::writeFile(userDirs, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    QTRY_COMPARE(locations(f), (QStringList{home, home + "/Downloads", home + "/Bilder"}));
}

// A Locations folder can be opened once listed only when it holds something to show, whether it
// was there at the start or appeared later.
void TestSidebarView::onlyFoldersWithSomethingInThemOpen() {
    const QDir home = QDir::home();
    const auto cleanUp = qScopeGuard([&] {
        for (const QString name : {"Documents", "Pictures", "Downloads", "Videos"})
            QDir(home.filePath(name)).removeRecursively();
    });
    // The home folder comes first, then the names in the order given. The order is the sidebar's
    // own: Downloads is made after Pictures below and is still expected before it.
    const auto at = [&](const QStringList& names) {
        QStringList paths{home.path()};
        for (const QString& name : names)
            paths.append(home.filePath(name));
        return paths;
    };
    QVERIFY(home.mkpath("Documents"));
    // An empty folder inside counts as something to show, so Pictures can be opened while the
    // empty Documents cannot.
    QVERIFY(home.mkpath("Pictures/Trip"));
    // The user's folders as they are now, not as an earlier test left them.
    QTRY_COMPARE(sidebarLocations(), at({"Documents", "Pictures"}));
    // With no folder open there is no Recents section, so the rows in play are mainly those of
    // Locations.
    SidebarFixture f(false);
    const QString homeName = QFileInfo(home.path()).fileName();
    QTRY_COMPARE(locations(f), at({"Documents", "Pictures"}));
    QCOMPARE(openableLocations(f), (QStringList{homeName, "Pictures"}));

    // A new folder that is empty is listed but gets no mark, so the openable ones stay the same.
    QVERIFY(home.mkdir("Downloads"));
    QTRY_COMPARE(locations(f), at({"Documents", "Downloads", "Pictures"}));
    QCOMPARE(openableLocations(f), (QStringList{homeName, "Pictures"}));

    QVERIFY(home.mkpath("Videos"));
    fixtures::writeImage(home.filePath("Videos/still.jpg"));
    QTRY_COMPARE(locations(f), at({"Documents", "Downloads", "Pictures", "Videos"}));
    QCOMPARE(openableLocations(f), (QStringList{homeName, "Pictures", "Videos"}));
}

// The row's own field opens, over that row only; Return renames the file on disk and the field
// goes.
void TestSidebarView::renamingARowOpensItsFieldThere() {
    SidebarFixture f;
    QVERIFY(f.expandAll());
    const SidebarItem row = f.recent("b.jpg");
    // One file can have several rows, for example in Recents and in a project. The row's
    // identifier says which of them gets the field.
    f.model.files().requestRename(f.path("b.jpg"), true,
                                  SidebarHighlight::rowIdentifier(*row.asNode()));
    QTRY_VERIFY(f.tree().indexWidget(f.indexOf("b.jpg")));
    const auto fields = f.tree().viewport()->findChildren<InlineRenameField*>();
    QCOMPARE(fields.size(), 1);
    // The widget set on the row contains the field, so the row's place and the field's are checked
    // together.
    QVERIFY(f.tree().indexWidget(f.indexOf("b.jpg"))->isAncestorOf(fields.first()));
    QCOMPARE(fields.first()->text(), QString("b.jpg"));
    // Only the base name is selected, so typing "beach" over "b" keeps the extension and gives
    // beach.jpg. The selection may come after the field, hence the wait.
    QTRY_COMPARE(fields.first()->selectedText(), QString("b"));

    QTest::keyClicks(fields.first(), "beach");
    QTest::keyClick(fields.first(), Qt::Key_Return);
    QTRY_VERIFY(QFileInfo::exists(f.path("beach.jpg")));
    QVERIFY(!QFileInfo::exists(f.path("b.jpg")));
    QTRY_VERIFY(f.tree().viewport()->findChildren<InlineRenameField*>().isEmpty());
}

// Backspace over the selected base name and Return: the photo would be hidden under ".jpg", so it
// keeps its name and the status line says why.
void TestSidebarView::aRowNameThatHidesTheItemIsRefused() {
    SidebarFixture f;
    QVERIFY(f.expandAll());
    f.model.files().requestRename(f.path("b.jpg"), true,
                                  SidebarHighlight::rowIdentifier(*f.recent("b.jpg").asNode()));
    QTRY_VERIFY(f.tree().indexWidget(f.indexOf("b.jpg")));
    InlineRenameField* field = f.tree().viewport()->findChild<InlineRenameField*>();
    QVERIFY(field);
    // Backspace removes just the selection, so the test must wait until "b" is selected: what is
    // left is ".jpg". A key pressed earlier would leave another name.
    QTRY_COMPARE(field->selectedText(), QString("b"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(f.model.view().toast());
    QCOMPARE(f.model.view().toast()->message,
             QString("That name can\u2019t be used: names that begin with \u201c.\u201d are "
                     "hidden"));
    QCOMPARE(f.model.view().toast()->systemImage, QString("exclamationmark.triangle"));
    QVERIFY(QFileInfo::exists(f.path("b.jpg")));
    QVERIFY(!QFileInfo::exists(f.path(".jpg")));
    // A refused rename must leave nothing to undo.
    QVERIFY(f.model.changes().undoStack().isEmpty());
}

// The placeholder's text is lighter than the text of a row a person can choose.
void TestSidebarView::theProjectPlaceholderReadsAsANote() {
    SidebarFixture f;
    // Searches all levels from the first row for the exact kind and stops at the first hit, so a
    // size of 1 says the placeholder was found, not that there is just one.
    const QModelIndexList found =
        f.rows().match(f.rows().index(0, 0), SidebarModel::kindRole,
                       int(SidebarModel::Kind::projectPlaceholder), 1, Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    // Finds the darkest grey in a row's text, from 0 for black to 255 for white. The rectangle
    // starts where the text does, so that the icon does not count. The measure works for dark text
    // on a lighter background.
    const auto darkestText = [&](const QModelIndex& index) {
        const QRect rect =
            f.tree().visualRect(index).adjusted(SidebarDelegate::textStart(), 0, 0, 0);
        const QImage text = f.tree().viewport()->grab(rect).toImage();
        int darkest = 255;
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x)
                darkest = std::min(darkest, qGray(text.pixel(x, y)));
        return darkest;
    };
    // The gap has to be clear to the eye: if the darkest pixel of "Liked" were 40, the
    // placeholder's would have to be above 100.
    QVERIFY(darkestText(found.first()) > darkestText(f.indexOf("Liked")) + 60);
}

// A project shows as a row that opens into its main video, its files and Add Media…; it comes in
// open, stays closed once closed in the run, and follows the project's files.
void TestSidebarView::projectsShowOpenWithTheirFiles() {
    SidebarFixture f;
    for (const char* name : {"v.mp4", "song.mp3"})
        fixtures::writeFile(f.path(name), name);
    const QModelIndex section = f.rows().sectionIndex(SidebarModel::Section::project);
    // Describes the section as text: a project with " ▾" when expanded, and its children indented.
    // The children come from the model and are listed for a closed project too, so the mark alone
    // tells open from closed.
    const auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < f.rows().rowCount(section); ++row) {
            const QModelIndex project = f.rows().index(row, 0, section);
            rows.append(project.data().toString() + (f.tree().isExpanded(project) ? " ▾" : ""));
            for (int inner = 0; inner < f.rows().rowCount(project); ++inner)
                rows.append("  " + f.rows().index(inner, 0, project).data().toString());
        }
        return rows;
    };
    QCOMPARE(shown(), QStringList{"Edit a video, or drop one here"});

    f.model.projects().newProject({f.path("v.mp4"), f.path("a.jpg"), f.path("song.mp3")});
    const QStringList whole{"Project 1 ▾", "  v.mp4", "  a.jpg", "  song.mp3", "  Add Media…"};
    QTRY_COMPARE(shown(), whole);
    const QModelIndex project = f.rows().index(0, 0, section);
    QCOMPARE(f.rows().itemAt(project), std::optional(SidebarItem::project(f.path("v.mp4"))));
    const SidebarItem song = SidebarItem::node(
        {SidebarItem::Node::Section::project, f.path("v.mp4"), f.path("song.mp3"), false});
    QCOMPARE(f.rows().itemAt(f.rows().indexOf(song)), std::optional(song));
    // The fourth row, Add Media…, is an action and stands for no item, so code that goes through a
    // project's rows must allow for an empty result.
    QVERIFY(!f.rows().itemAt(f.rows().index(3, 0, project)));

    f.model.projects().removeFromProject(f.path("a.jpg"), f.path("v.mp4"));
    QTRY_COMPARE(shown(), (QStringList{"Project 1 ▾", "  v.mp4", "  song.mp3", "  Add Media…"}));

    // Closed by the user, it comes back closed while the application runs.
    f.tree().collapse(project);
    f.model.projects().closeProject(f.path("v.mp4"));
    QTRY_COMPARE(shown(), QStringList{"Edit a video, or drop one here"});
    // A project is known by its main video, so this one counts as the project closed before and
    // comes in without the mark.
    f.model.projects().newProject({f.path("v.mp4")});
    QTRY_COMPARE(shown(), (QStringList{"Project 1", "  v.mp4", "  Add Media…"}));

    // A sidebar made when projects exist shows them open.
    f.show();
    // The section is looked up again because show() replaced the model. That the project was
    // closed by hand was known to the earlier sidebar only.
    const QModelIndex again = f.rows().sectionIndex(SidebarModel::Section::project);
    QVERIFY(f.tree().isExpanded(f.rows().index(0, 0, again)));
}

// A project's title and its files are renamed in their rows; closing asks first.
void TestSidebarView::projectRowsRenameAndClose() {
    SidebarFixture f;
    fixtures::writeFile(f.path("v.mp4"), "video");
    f.model.projects().newProject({f.path("v.mp4"), f.path("b.jpg")});
    const QString video = f.path("v.mp4");
    QModelIndex project;
    // The index is assigned inside the condition, so the one kept is from the try that succeeded.
    QTRY_VERIFY((project = f.rows().indexOf(SidebarItem::project(video))).isValid());

    f.model.projects().requestProjectRename(video);
    QTRY_VERIFY(f.tree().indexWidget(project));
    // value(0) gives null for an empty list, so a missing field fails the next check instead of
    // crashing.
    InlineRenameField* field = f.tree().viewport()->findChildren<InlineRenameField*>().value(0);
    QVERIFY(field);
    QCOMPARE(field->text(), f.model.projects().projects().first().title());
    field->selectAll();
    QTest::keyClicks(field, "Trip");
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(f.model.projects().projects().first().title(), QString("Trip"));
    QTRY_COMPARE(project.data().toString(), QString("Trip"));

    const SidebarItem::Node b{SidebarItem::Node::Section::project, video, f.path("b.jpg"), false};
    f.model.files().requestRename(f.path("b.jpg"), true, SidebarHighlight::rowIdentifier(b));
    QTRY_VERIFY(f.tree().indexWidget(f.rows().indexOf(SidebarItem::node(b))));

    // Without a project for the given path there is nothing to ask about, and null comes back.
    QVERIFY(!CloseProjectAlert::ask(f.model, f.path("a.jpg"), f.view.get()));
    // The call returns while the alert is open, so the test can press its button. The title in its
    // text is the new one, "Trip".
    QMessageBox* alert = CloseProjectAlert::ask(f.model, video, f.view.get());
    QVERIFY(alert);
    QCOMPARE(alert->text(), QString("Close \u201cTrip\u201d?"));
    const QList<QAbstractButton*> buttons = alert->buttons();
    const auto close = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
        return button->text() == "Close Project";
    });
    QVERIFY(close != buttons.end());
    (*close)->click();
    // The project goes only after the button's click; asking alone closed nothing.
    QTRY_VERIFY(f.model.projects().projects().isEmpty());
}

// The button plays the file and a click on it again stops it, while the row's highlight, and
// with it the selection's own toggle, stays as it was.
void TestSidebarView::aMusicRowsButtonPlaysAndStops() {
    SidebarFixture f;
    // Must be set before the first click on the button, which is what starts the music.
    f.model.editing().setPreviewMaker([] { return std::make_unique<SilentPreview>(); });
    fixtures::writeFile(f.path("v.mp4"), "video");
    fixtures::writeFile(f.path("song.mp3"), "song");
    f.model.projects().newProject({f.path("v.mp4"), f.path("song.mp3")});
    const SidebarItem song = SidebarItem::node(
        {SidebarItem::Node::Section::project, f.path("v.mp4"), f.path("song.mp3"), false});
    QModelIndex row;
    QTRY_VERIFY((row = f.rows().indexOf(song)).isValid());
    // The row has to be in view, or the point worked out from its rectangle would lie outside the
    // viewport and the clicks would miss it.
    f.tree().scrollTo(row);
    const QPoint button = SidebarDelegate::iconRect(f.tree().visualRect(row)).center();
    // Sends the event that a resting pointer causes and reads back the tip shown, so the help is
    // checked through the view and not just by calling the delegate.
    const auto help = [&] {
        QHelpEvent tip(QEvent::ToolTip, button, f.tree().viewport()->mapToGlobal(button));
        QApplication::sendEvent(f.tree().viewport(), &tip);
        return QToolTip::text();
    };
    QCOMPARE(help(), QString("Listen"));

    QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {}, button);
    QCOMPARE(f.model.editing().previewingAudio(), std::optional(f.path("song.mp3")));
    QCOMPARE(help(), QString("Stop"));
    // A second click within the system's double-click time could be taken as a double-click, so
    // the test waits a little longer than that.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {}, button);
    QCOMPARE(f.model.editing().previewingAudio(), std::nullopt);
    QCOMPARE(help(), QString("Listen"));
    // Two plain clicks on the row's button have left nothing highlighted, which they would have
    // done on its name.
    QVERIFY(f.view->selection().highlighted().isEmpty());
}

void TestSidebarView::aProjectFileRowIsChosenWhenThePressEnds_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a photo") << "b.jpg";
    QTest::newRow("music") << "song.mp3";
}

// A press on a project's file row may begin a drag into the editor: until it ends the row is not
// chosen, so the photo is not shown (which would close the editor) nor the music heard.
void TestSidebarView::aProjectFileRowIsChosenWhenThePressEnds() {
    QFETCH(QString, name);
    SidebarFixture f;
    f.model.editing().setPreviewMaker([] { return std::make_unique<SilentPreview>(); });
    fixtures::writeFile(f.path("v.mp4"), "video");
    fixtures::writeFile(f.path("song.mp3"), "song");
    f.model.projects().newProject({f.path("v.mp4"), f.path("b.jpg"), f.path("song.mp3")});
    const SidebarItem file = SidebarItem::node(
        {SidebarItem::Node::Section::project, f.path("v.mp4"), f.path(name), false});
    QModelIndex row;
    QTRY_VERIFY((row = f.rows().indexOf(file)).isValid());
    f.tree().scrollTo(row);
    const QRect rect = f.tree().visualRect(row);
    // Ten pixels into the text, well clear of the icon, because a click on a music row's icon is
    // the play button and not a choice of the row.
    const QPoint onName(rect.left() + SidebarDelegate::textStart() + 10, rect.center().y());
    // A photo is chosen by becoming the current one, music by being heard, so either counts.
    const auto chosen = [&] {
        return f.model.browsing().currentURL() == f.path(name) ||
               f.model.editing().previewingAudio() == f.path(name);
    };

    QTest::mousePress(f.tree().viewport(), Qt::LeftButton, {}, onName);
    // Lets anything the press has queued run, so that a choice made slightly late would be caught
    // too.
    QCoreApplication::processEvents();
    QVERIFY(!chosen());
    QVERIFY(!f.tree().selectionModel()->isSelected(row));
    QTest::mouseRelease(f.tree().viewport(), Qt::LeftButton, {}, onName);
    QTRY_VERIFY(chosen());
    QVERIFY(f.tree().selectionModel()->isSelected(row));
}

// A clip of the project moved to the Trash: choosing its row says what a photo that has gone
// says.
void TestSidebarView::aProjectFileThatIsGoneSaysSo() {
    SidebarFixture f;
    const QString clip = f.root.filePath("clips/clip 20s.mp4");
    fixtures::writeFile(f.path("v.mp4"), "video");
    fixtures::writeFile(clip, "clip");
    f.model.projects().newProject({f.path("v.mp4"), clip});
    const SidebarItem file =
        SidebarItem::node({SidebarItem::Node::Section::project, f.path("v.mp4"), clip, false});
    QModelIndex row;
    QTRY_VERIFY((row = f.rows().indexOf(file)).isValid());
    // Deleted only after its row exists: the project goes on listing the file, and its absence is
    // found when the row is chosen.
    QVERIFY(QFile::remove(clip));
    f.tree().scrollTo(row);
    const QRect rect = f.tree().visualRect(row);
    const QPoint onName(rect.left() + SidebarDelegate::textStart() + 10, rect.center().y());
    QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {}, onName);
    QTRY_VERIFY(f.model.view().errorMessage());
    QCOMPARE(*f.model.view().errorMessage(),
             QString("The file \u201cclip 20s.mp4\u201d couldn\u2019t be opened because there is "
                     "no such file."));
    // The error leaves the browsing where it was, and the clip's own folder is not opened.
    QCOMPARE(f.model.browsing().folder(), f.folder);
}

void TestSidebarView::rowHelpNamesTheButtonOrMarkUnderThePointer_data() {
    // "state" is whether the music is heard or the project is being edited, depending on the kind.
    // "atTheEnd" puts the pointer near the row's right edge instead of on its icon.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("state");
    QTest::addColumn<bool>("atTheEnd");
    QTest::addColumn<QString>("help");
    const int media = int(SidebarModel::Kind::projectMedia);
    const int project = int(SidebarModel::Kind::project);
    QTest::newRow("music, on its button") << media << "/m/song.mp3" << false << false << "Listen";
    QTest::newRow("music heard, on its button")
        << media << "/m/song.mp3" << true << false << "Stop";
    // The same row and state as the first case, with only the pointer moved: the help belongs to
    // the button and not to the whole row.
    QTest::newRow("music, beside its button") << media << "/m/song.mp3" << false << true << "";
    // A video in a project has a picture where music has its button, so there is nothing to
    // explain.
    QTest::newRow("a video's picture") << media << "/m/v.mp4" << false << false << "";
    QTest::newRow("the project being edited, on its dot")
        << project << "/m/v.mp4" << true << true << "You’re editing this video";
    QTest::newRow("another project's end") << project << "/m/v.mp4" << false << true << "";
}

void TestSidebarView::rowHelpNamesTheButtonOrMarkUnderThePointer() {
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(bool, state);
    QFETCH(bool, atTheEnd);
    // The help is worked out from the row's data, its rectangle and the pointer, so a plain model
    // is enough and neither a sidebar nor the files have to exist. The model owns the item once it
    // is appended.
    QStandardItemModel rows;
    auto* item = new QStandardItem;
    item->setData(kind, SidebarModel::kindRole);
    item->setData(path, SidebarModel::pathRole);
    // The state is written under both roles, so one column serves music rows and project rows
    // alike.
    item->setData(state, SidebarModel::previewingRole);
    item->setData(state, SidebarModel::currentRole);
    rows.appendRow(item);
    const QRect row(0, 0, 240, 24);
    // A row 240 wide has 239 as its right edge, so the end point is x = 231, y = 11.
    const QPoint point = atTheEnd ? QPoint(row.right() - 8, row.center().y())
                                  : SidebarDelegate::iconRect(row).center();
    QTEST(SidebarDelegate::helpAt(rows.index(0, 0), row, point), "help");
}

// Opening a recent folder moves it to the top of Recents; the list's current row, on which Return
// acts, goes with it rather than staying on the row that comes into its place.
void TestSidebarView::theCurrentRowFollowsARecentFolderThatMoves() {
    SidebarFixture f;
    const QString bad = f.root.filePath("Bad");
    const QString trip = f.root.filePath("Trip");
    fixtures::writeImage(bad + "/b.jpg");
    fixtures::writeImage(trip + "/t.jpg");
    f.model.browsing().setRecentFolders({f.folder, bad, trip});
    const auto recent = [](const QString& folder) {
        return SidebarItem::node({SidebarItem::Node::Section::recents, folder, folder, true});
    };
    QTRY_VERIFY(f.rows().indexOf(recent(trip)).isValid());
    // NoUpdate moves the current row without selecting it, so nothing is chosen and the order of
    // Recents stays as set until the next call.
    f.tree().selectionModel()->setCurrentIndex(f.rows().indexOf(recent(trip)),
                                               QItemSelectionModel::NoUpdate);

    // Trip goes from row 2 to row 0 and the other two move down by one.
    f.model.browsing().setRecentFolders({trip, f.folder, bad});
    QTRY_COMPARE(f.rows().indexOf(recent(trip)).row(), 0);
    QCOMPARE(f.rows().indexOf(recent(bad)).row(), 2);
    // Bad now has row 2, where Trip was. A current row kept by its number would point at Bad, and
    // Return would open the wrong folder.
    QCOMPARE(f.tree().currentIndex(), f.rows().indexOf(recent(trip)));
}

// The class has Q_OBJECT and is declared in a .cpp file, so the moc output has to be included at
// the end for its slots to be found and run.
MORVANE_TEST_MAIN(TestSidebarView)
#include "test_sidebar_view.moc"
