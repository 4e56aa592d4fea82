/*
 * Drives the browsing side of GalleryModel over temporary folders: stepping between items, showing
 * one, travelling through the history, keeping recent folders and choosing a photo in a dialog.
 * Opening a folder goes on after the call returns, so tests that need its result wait with
 * browse::openAndWait or browse::opened, while others put the state straight into the model with
 * setters. Settings are cleared before each test and row, because recent folders are stored there
 * and read by each new model. One temporary directory serves the whole run, so the tests use
 * folder names of their own.
 */
#include "browse_fixtures.h"
#include "model/browsing.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "support/test_home.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Counts from zero: numbered("/history/", 3) gives /history/0, /history/1 and /history/2. A count
// of zero gives an empty list.
QStringList numbered(const QString& prefix, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

} // namespace

class TestModelNavigation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void navigate_data();
    void navigate();
    void showItem_data();
    void showItem();
    void showItemOfAnotherFolderOpensIt();
    void parentFolder_data();
    void parentFolder();
    void goUpOpensTheParent();
    void backAndForward();
    void backToAFolderNotInTheHistory();
    void failedStepBackKeepsTheLists();
    void historyKeepsTheNewestTwenty_data();
    void historyKeepsTheNewestTwenty();
    void recentFoldersNewestFirst();
    void forgetRecent();
    void clearRecents_data();
    void clearRecents();
    void chooseFile();

private:
    // A folder holding one photo.
    QString folderWithPhoto(const QString& name) {
        const QString folder = m_dir.filePath(name);
        browse::makeItems(folder, {"photo.jpg"});
        return folder;
    }

    // Lives as long as the test object, so folders made by one test are still there in the next.
    QTemporaryDir m_dir;
};

// Without this, recent folders saved by an earlier test or row would be loaded by the next
// GalleryModel.
void TestModelNavigation::init() {
    browse::clearSettings();
}

// Items are written without their ending. The offset counts places in the list as it is shown, so
// a grid row is an offset as large as the number of columns.
void TestModelNavigation::navigate_data() {
    QTest::addColumn<QStringList>("liked");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");
    // The folder holds a.jpg to f.jpg; a liked list turns the liked-only filter on.
    QTest::newRow("next") << QStringList() << "a" << 1 << "b" << 0;
    QTest::newRow("previous") << QStringList() << "c" << -1 << "b" << 0;
    QTest::newRow("before the first") << QStringList() << "a" << -1 << "a" << 1;
    QTest::newRow("after the last") << QStringList() << "f" << 1 << "f" << 1;
    // b is at index 1, and 1 + 3 = 4 is e.
    QTest::newRow("a grid row down") << QStringList() << "b" << 3 << "e" << 0;
    // e is at index 4, and 4 + 3 = 7 lies past f at index 5. The step is refused with a beep and
    // does not stop at the last item instead.
    QTest::newRow("a grid row past the end") << QStringList() << "e" << 3 << "e" << 1;
    // Places are counted in the filtered list a, c, e, so one step from c passes over d.
    QTest::newRow("within the liked items") << QStringList{"a", "c", "e"} << "c" << 1 << "e" << 0;
    // b has no place in the filtered list, so there is nothing to step from: it stays current and
    // the beep sounds.
    QTest::newRow("current hidden by the filter") << QStringList{"a", "c"} << "b" << 1 << "b" << 1;
    // With nothing current the step is dropped without a beep, unlike a step over the edge.
    QTest::newRow("nothing current") << QStringList() << QString() << 1 << QString() << 0;
}

void TestModelNavigation::navigate() {
    QFETCH(QStringList, liked);
    QFETCH(QString, current);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    QTemporaryDir dir;
    const auto path = [&](const QString& name) { return dir.path() + "/" + name + ".jpg"; };
    GalleryModel model;
    model.browsing().setFolder(dir.path());
    model.browsing().setImages(
        browse::makeItems(dir.path(), {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}));
    // The model keeps likes as bare file names, not as full paths like the current item.
    QSet<QString> names;
    for (const QString& name : liked)
        names.insert(name + ".jpg");
    model.likes().setSelectedNames(names);
    model.browsing().setOnlySelected(!liked.isEmpty());
    if (!current.isEmpty())
        model.browsing().setCurrentURL(path(current));
    // Made after the setup, so that it counts the beeps of the steps alone.
    browse::BeepCounter beep;

    model.browsing().navigate(offset);
    QCOMPARE(model.browsing().currentURL().value_or(QString()),
             expected.isEmpty() ? QString() : path(expected));
    QCOMPARE(beep.count, beeps);
    // A step that succeeds also makes the new current item the whole selection.
    if (beeps == 0 && !expected.isEmpty())
        QCOMPARE(model.browsing().selection(), QSet<QString>{path(expected)});

    // Refused silently while a folder is being scanned.
    model.browsing().setScanning(true);
    // Stepping the other way is what gives this check its force. In the first row b is current,
    // and -1 would lead back to a if scanning did not hold it; in the row that failed at the first
    // item, +1 would now succeed.
    model.browsing().navigate(-offset);
    QCOMPARE(model.browsing().currentURL().value_or(QString()),
             expected.isEmpty() ? QString() : path(expected));
    QCOMPARE(beep.count, beeps);
}

// shown tells whether currentURLChanged is sent, and filterAfter whether the liked-only filter is
// still on. The filter is given up only when it would hide the item asked for.
void TestModelNavigation::showItem_data() {
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("filterAfter");
    QTest::addColumn<bool>("shown");
    // a.jpg and c.jpg are liked.
    QTest::newRow("listed item") << false << "a"
                                 << "b" << false << true;
    QTest::newRow("liked item, filter on") << true << "a"
                                           << "c" << true << true;
    QTest::newRow("hidden by the filter") << true << "a"
                                          << "b" << false << true;
    QTest::newRow("the current item") << false << "b"
                                      << "b" << false << false;
    // The item stays the same, so no signal is sent, but the filter still has to go or the item
    // would remain hidden.
    QTest::newRow("the current item, hidden") << true << "b"
                                              << "b" << false << false;
}

void TestModelNavigation::showItem() {
    QFETCH(bool, filterOn);
    QFETCH(QString, current);
    QFETCH(QString, asked);
    QFETCH(bool, filterAfter);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const auto path = [&](const QString& name) { return dir.path() + "/" + name + ".jpg"; };
    GalleryModel model;
    model.browsing().setFolder(dir.path());
    model.browsing().setImages(browse::makeItems(dir.path(), {"a.jpg", "b.jpg", "c.jpg"}));
    model.likes().setSelectedNames({"a.jpg", "c.jpg"});
    model.browsing().setOnlySelected(filterOn);
    model.browsing().setCurrentURL(path(current));
    // Watching starts after the current item is set, so only a signal sent by showItem counts.
    QSignalSpy currents(&model, &GalleryModel::currentURLChanged);

    model.browsing().showItem(path(asked));
    QCOMPARE(model.browsing().currentURL(), path(asked));
    QCOMPARE(model.browsing().onlySelected(), filterAfter);
    QCOMPARE(currents.size(), shown ? 1 : 0);
    // The item lies in the open folder, so showing it must not start a new scan.
    QVERIFY(!model.browsing().isScanning());
}

void TestModelNavigation::showItemOfAnotherFolderOpensIt() {
    const QString first = folderWithPhoto("showItem first");
    const QString second = m_dir.filePath("showItem second");
    const QStringList items = browse::makeItems(second, {"a.jpg", "b.jpg"});
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, first));
    // The item's folder is opened as if the user had gone there: the second photo becomes current,
    // not the first, and the folder left behind enters the back history.
    model.browsing().showItem(items[1]);
    QVERIFY(browse::opened(model));
    QCOMPARE(model.browsing().folder(), second);
    QCOMPARE(model.browsing().currentURL(), items[1]);
    QCOMPARE(model.browsing().backHistory(), QStringList{first});
}

// An empty string stands for no folder on the way in and for no parent on the way out.
void TestModelNavigation::parentFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("parent");
    QTest::newRow("nothing open") << QString() << QString();
    QTest::newRow("root") << "/" << QString();
    QTest::newRow("top level") << "/media"
                               << "/";
    QTest::newRow("deeper") << "/media/disk/trip"
                            << "/media/disk";
}

void TestModelNavigation::parentFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, parent);
    GalleryModel model;
    if (!folder.isEmpty())
        model.browsing().setFolder(folder);
    QCOMPARE(model.browsing().parentFolder().value_or(QString()), parent);
    model.browsing().goUp();
    // Only the start of a scan is checked, not how it ends, so the folders in the rows need not
    // exist. With no parent, goUp starts nothing.
    QCOMPARE(model.browsing().isScanning(), !parent.isEmpty());
}

void TestModelNavigation::goUpOpensTheParent() {
    const QString parent = m_dir.filePath("up");
    // Making the child makes "up" as well; the photo added next gives the parent something to
    // show.
    const QString child = folderWithPhoto("up/child");
    browse::makeItems(parent, {"top.jpg"});
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, child));
    model.browsing().goUp();
    QVERIFY(browse::opened(model));
    QCOMPARE(model.browsing().folder(), parent);
    QCOMPARE(model.browsing().currentURL(), parent + "/top.jpg");
    // Going up counts as an ordinary open, so the child can be reached again by going back.
    QCOMPARE(model.browsing().backHistory(), QStringList{child});
}

void TestModelNavigation::backAndForward() {
    const QString a = folderWithPhoto("travel a"), b = folderWithPhoto("travel b");
    const QString c = folderWithPhoto("travel c"), d = folderWithPhoto("travel d");
    GalleryModel model;
    for (const QString& folder : {a, b, c, d})
        QVERIFY(browse::openAndWait(model, folder));
    QCOMPARE(model.browsing().backHistory(), QStringList({a, b, c}));

    // A jump over several folders. From d with a, b, c behind it, going to b leaves a behind, and
    // d and c move ahead with the nearest one last.
    model.browsing().goBack(b);
    // Both lists are rearranged at once, before the folder has finished opening.
    QCOMPARE(model.browsing().backHistory(), QStringList{a});
    QCOMPARE(model.browsing().forwardHistory(), QStringList({d, c}));
    QVERIFY(browse::opened(model));
    QCOMPARE(model.browsing().folder(), b);
    // A travel leaves both lists as the step arranged them.
    QCOMPARE(model.browsing().backHistory(), QStringList{a});
    QCOMPARE(model.browsing().forwardHistory(), QStringList({d, c}));

    // Takes the last entry ahead, which is c. The folder left, b, joins the back list and d stays
    // ahead.
    model.browsing().goForward();
    QVERIFY(browse::opened(model));
    QCOMPARE(model.browsing().folder(), c);
    QCOMPARE(model.browsing().backHistory(), QStringList({a, b}));
    QCOMPARE(model.browsing().forwardHistory(), QStringList{d});

    // A new open after travelling empties the forward history.
    const QString e = folderWithPhoto("travel e");
    QVERIFY(browse::openAndWait(model, e));
    // The folder that was open, c, goes to the back list as usual, while d, still ahead until now,
    // is dropped.
    QCOMPARE(model.browsing().backHistory(), QStringList({a, b, c}));
    QVERIFY(model.browsing().forwardHistory().isEmpty());

    // With nowhere to go, nothing happens.
    model.browsing().goForward();
    QVERIFY(!model.browsing().isScanning());
    QCOMPARE(model.browsing().folder(), e);
}

void TestModelNavigation::backToAFolderNotInTheHistory() {
    const QString a = folderWithPhoto("one step a"), b = folderWithPhoto("one step b");
    const QString c = folderWithPhoto("one step c");
    GalleryModel model;
    for (const QString& folder : {a, b, c})
        QVERIFY(browse::openAndWait(model, folder));
    // A folder that is not in the back list cannot be jumped to, so this falls back to a single
    // step: b opens and c goes ahead.
    model.browsing().goBack(m_dir.filePath("elsewhere"));
    QVERIFY(browse::opened(model));
    QCOMPARE(model.browsing().folder(), b);
    QCOMPARE(model.browsing().backHistory(), QStringList{a});
    QCOMPARE(model.browsing().forwardHistory(), QStringList{c});
}

// The folder that stays browsed is the last entry ahead; the gone one is in neither list.
void TestModelNavigation::failedStepBackKeepsTheLists() {
    const QString gone = folderWithPhoto("failed back gone"),
                  kept = folderWithPhoto("failed back kept");
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, gone));
    QVERIFY(browse::openAndWait(model, kept));
    // Removed only after both were opened, so the back history still points to a folder that can
    // no longer be read.
    QVERIFY(QDir(gone).removeRecursively());
    model.browsing().goBack();
    QVERIFY(browse::opened(model));
    QVERIFY(model.view().errorMessage());
    // The failed open leaves the folder on screen alone and reports the failure as an alert.
    QCOMPARE(model.browsing().folder(), kept);
    QVERIFY(model.browsing().backHistory().isEmpty());
    QCOMPARE(model.browsing().forwardHistory(), QStringList{kept});
}

// notices is the number of willChange signals. Setting a list sends one and cutting it down to 20
// sends another. 25 entries cost no more than 21, so the surplus goes in one cut and not entry by
// entry.
void TestModelNavigation::historyKeepsTheNewestTwenty_data() {
    QTest::addColumn<bool>("back");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("notices");
    for (const bool back : {true, false}) {
        const char* list = back ? "back" : "forward";
        QTest::addRow("%s: 20", list) << back << 20 << 1;
        QTest::addRow("%s: 21", list) << back << 21 << 2;
        QTest::addRow("%s: 25", list) << back << 25 << 2;
    }
}

void TestModelNavigation::historyKeepsTheNewestTwenty() {
    QFETCH(bool, back);
    QFETCH(int, count);
    QFETCH(int, notices);
    const QStringList folders = numbered("/history/", count);
    GalleryModel model;
    QSignalSpy spy(&model, &GalleryModel::willChange);
    if (back)
        model.browsing().setBackHistory(folders);
    else
        model.browsing().setForwardHistory(folders);
    // The oldest entries stand first and are the ones dropped: of 25, /history/5 to /history/24
    // remain.
    QCOMPARE(back ? model.browsing().backHistory() : model.browsing().forwardHistory(),
             folders.mid(count - 20));
    QCOMPARE(spy.size(), notices);
}

void TestModelNavigation::recentFoldersNewestFirst() {
    QStringList folders;
    // Nine folders are one more than the list holds, so "recent 0", opened first, has to fall out.
    for (const QString& name : numbered("recent ", 9))
        folders.append(folderWithPhoto(name));
    GalleryModel model;
    for (const QString& folder : folders)
        QVERIFY(browse::openAndWait(model, folder));
    QStringList newestFirst = folders;
    std::reverse(newestFirst.begin(), newestFirst.end());
    QCOMPARE(model.browsing().recentFolders(), newestFirst.first(8));
    // The setting is written along with the list in memory, in the same order.
    QCOMPARE(Settings::current().json("recentFolders").toArray(),
             QJsonArray::fromStringList(newestFirst.first(8)));

    // Opening a listed folder again moves it to the front.
    QVERIFY(browse::openAndWait(model, folders[4] + "/photo.jpg"));
    // folders[4] also stands at index 4 of the nine reversed names. Once it is in front, the first
    // eight are 4, 8, 7, 6, 5, 3, 2, 1. Opening a photo by its path counts for the folder holding
    // it.
    newestFirst.move(4, 0);
    QCOMPARE(model.browsing().recentFolders(), newestFirst.first(8));
    // A new model has only the settings to go by, so this shows that the new order was saved.
    QCOMPARE(GalleryModel().browsing().recentFolders(), newestFirst.first(8));
}

void TestModelNavigation::forgetRecent() {
    const QString kept = folderWithPhoto("forget kept"), gone = folderWithPhoto("forget gone");
    // Stored before the model is made, because the list is read when it starts. The third path
    // does not exist and is left out then.
    Settings::current().setJson("recentFolders", QJsonArray{gone, kept, m_dir.filePath("missing")});
    GalleryModel model;
    // The slash at the end must not keep the path from matching its entry.
    model.browsing().forgetRecent(gone + "/");
    QCOMPARE(model.browsing().recentFolders(), QStringList{kept});
    // The list is written whole, without the entries the start left out.
    QCOMPARE(Settings::current().json("recentFolders").toArray(), QJsonArray{kept});
}

// Clearing spares the open folder, but only if it was listed; it does not add one that was not.
void TestModelNavigation::clearRecents_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("nothing open") << QString() << QStringList();
    QTest::newRow("open folder listed") << "b" << QStringList{"b"};
    QTest::newRow("open folder not listed") << "c" << QStringList();
}

void TestModelNavigation::clearRecents() {
    QFETCH(QString, open);
    QFETCH(QStringList, kept);
    QStringList stored, expected;
    // Only a and b are made and stored. The open folder c in the last row is just a path given to
    // the model.
    for (const char* name : {"a", "b"})
        stored.append(folderWithPhoto(QString("clear ") + name));
    for (const QString& name : kept)
        expected.append(m_dir.filePath("clear " + name));
    Settings::current().setJson("recentFolders", QJsonArray::fromStringList(stored));
    GalleryModel model;
    // setFolder puts the folder in place without listing it as recent, which is what makes the
    // last row possible.
    if (!open.isEmpty())
        model.browsing().setFolder(m_dir.filePath("clear " + open));
    model.browsing().clearRecents();
    QCOMPARE(model.browsing().recentFolders(), expected);
    QCOMPARE(Settings::current().json("recentFolders").toArray(),
             QJsonArray::fromStringList(expected));
}

void TestModelNavigation::chooseFile() {
    const QString browsed = folderWithPhoto("choose browsed");
    const QString chosen = folderWithPhoto("choose chosen");
    GalleryModel model;
    // Without a window and dialogs to ask through, the command does nothing.
    model.browsing().chooseFile();
    QVERIFY(!model.browsing().isScanning());

    QObject window;
    // Records each panel it is asked for and returns the prepared answer. That is empty at first,
    // which stands for cancelling.
    RecordingDialogs dialogs;
    model.view().setWindow(&window, &dialogs);
    QVERIFY(browse::openAndWait(model, browsed));
    model.browsing().chooseFile();
    QCOMPARE(dialogs.panels.size(), 1);
    // This reference is read only before the next chooseFile, which may add another panel and so
    // move the list's storage.
    const Dialogs::OpenPanel& panel = dialogs.panels[0];
    QCOMPARE(panel.message, QString("Choose one photo; the rest of its folder opens with it."));
    QVERIFY(panel.chooseFiles);
    // Folders may be chosen too, even though the message speaks of a photo; of the kinds of files
    // only photos are offered.
    QVERIFY(panel.chooseFolders);
    QVERIFY(!panel.multiple);
    QVERIFY(panel.photos);
    QVERIFY(!panel.videos);
    QVERIFY(!panel.audio);
    QCOMPARE(panel.startFolder, browsed);
    // Cancelled: nothing opens.
    QVERIFY(!model.browsing().isScanning());

    // The answer names a photo in another folder, so the whole folder opens and the one browsed
    // before goes into the back history.
    dialogs.answer = {chosen + "/photo.jpg"};
    model.browsing().chooseFile();
    QVERIFY(browse::opened(model));
    QCOMPARE(model.browsing().folder(), chosen);
    QCOMPARE(model.browsing().backHistory(), QStringList{browsed});
}

MORVANE_TEST_MAIN(TestModelNavigation)
#include "test_model_navigation.moc"
