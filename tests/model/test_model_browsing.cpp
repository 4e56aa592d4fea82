/*
 * Checks the state that the model derives from its list, likes and history: visible items,
 * positions, command availability, titles and the folder that likes go to. Most tests set this
 * state directly through setters, with paths under /f that need not exist; those about
 * destinations and the like folder work in real temporary folders. Commands that show files in the
 * desktop's file manager end in a recording Desktop, whose calls are then compared. Settings and
 * that recorder are reset before each test, but the default destination found for a folder lasts
 * for the whole run, so tests must not share folder paths.
 */
#include "browse_fixtures.h"
#include "core/motion.h"
#include "core/selection_store.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "support/test_home.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The setting holds one JSON dictionary as text, from the path of a folder to the path of its
// destination.
QString destinationsKey() {
    return QStringLiteral("destinations");
}

// Wraps a kind in a change with a fixed folder and item. The tests using it look only at titles
// and availability and never perform the change.
Change changeOf(Change::Kind kind) {
    return Change{std::move(kind), "/f", "/f/a.jpg", std::nullopt};
}

} // namespace

class TestModelBrowsing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void derivedStateFollowsTheList_data();
    void derivedStateFollowsTheList();
    void selectedItems_data();
    void selectedItems();
    void selectionFolderAndNames_data();
    void selectionFolderAndNames();
    void defaultDestinationTakesOnlyAFolder_data();
    void defaultDestinationTakesOnlyAFolder();
    void defaultDestinationIsKeptForTheRun();
    void savedDestination_data();
    void savedDestination();
    void commandsAreOffWhileScanning();
    void undoAndRedoTitles();
    void stepNames_data();
    void stepNames();
    void toggleInspectorAnimates();
    void revealSelections();
    void revealCurrent();

private:
    // Paths in the shared temporary folder. Each test using it passes a name of its own, because
    // the model remembers the default destination per folder.
    QString folder(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Stands in for the desktop's file manager and records what it is asked to show.
    browse::Desktop m_desktop;
};

// Empties the records left by the test before and makes the desktop answer again before it is
// installed for the next one.
void TestModelBrowsing::init() {
    browse::clearSettings();
    m_desktop.calls.clear();
    m_desktop.opened.clear();
    m_desktop.answers = true;
    m_desktop.install();
}

// Positions count from 1 within the visible items, and 0 means that the current item is not among
// them. In the first row c.mov is third of four.
void TestModelBrowsing::derivedStateFollowsTheList_data() {
    QTest::addColumn<QStringList>("liked");
    QTest::addColumn<bool>("onlyLiked");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("currentLiked");
    QTest::addColumn<int>("likedCount");
    // The folder holds a.jpg, b.jpg, c.mov and d.jpg.
    QTest::newRow("all shown") << QStringList{"b.jpg"} << false << "c.mov"
                               << QStringList{"a.jpg", "b.jpg", "c.mov", "d.jpg"} << 3 << false
                               << 1;
    // The filter stays on with nothing to show: the visible list is empty, and the current a.jpg
    // has position 0.
    QTest::newRow("filter on, nothing liked")
        << QStringList() << true << "a.jpg" << QStringList() << 0 << false << 0;
    // The position counts visible items only, so d.jpg is 2 here, although it is fourth in the
    // folder.
    QTest::newRow("filter on counts the whole folder")
        << QStringList{"a.jpg", "d.jpg"} << true << "d.jpg" << QStringList{"a.jpg", "d.jpg"} << 2
        << true << 2;
    // A hidden item can stay current. It has no position and is not liked, while the count still
    // finds a.jpg.
    QTest::newRow("current hidden by the filter")
        << QStringList{"a.jpg"} << true << "b.jpg" << QStringList{"a.jpg"} << 0 << false << 1;
    // The count covers liked names that are in the list, so gone.jpg adds nothing and the result
    // is 1, not 2.
    QTest::newRow("liked name of no file")
        << QStringList{"b.jpg", "gone.jpg"} << false << "b.jpg"
        << QStringList{"a.jpg", "b.jpg", "c.mov", "d.jpg"} << 2 << true << 1;
    // A like is matched by its path relative to the folder, not by its last part: x/a.jpg does not
    // make a.jpg liked.
    QTest::newRow("liked elsewhere only")
        << QStringList{"x/a.jpg"} << false << "a.jpg"
        << QStringList{"a.jpg", "b.jpg", "c.mov", "d.jpg"} << 1 << false << 0;
    // With no current item the position is 0 even though all files are visible.
    QTest::newRow("nothing current")
        << QStringList{"a.jpg"} << false << QString()
        << QStringList{"a.jpg", "b.jpg", "c.mov", "d.jpg"} << 0 << false << 1;
}

void TestModelBrowsing::derivedStateFollowsTheList() {
    QFETCH(QStringList, liked);
    QFETCH(bool, onlyLiked);
    QFETCH(QString, current);
    QFETCH(QStringList, visible);
    QFETCH(int, position);
    QFETCH(bool, currentLiked);
    QFETCH(int, likedCount);
    const auto inFolder = [](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths.append("/f/" + name);
        return paths;
    };
    GalleryModel model;
    model.browsing().setImages(inFolder({"a.jpg", "b.jpg", "c.mov", "d.jpg"}));
    // Likes and filter are set before the current item, and the values below are read only after
    // all of them, so each must reflect the final state.
    model.likes().setSelectedNames(QSet<QString>(liked.cbegin(), liked.cend()));
    model.browsing().setOnlySelected(onlyLiked);
    if (!current.isEmpty())
        model.browsing().setCurrentURL("/f/" + current);
    QCOMPARE(model.browsing().visibleImages(), inFolder(visible));
    QCOMPARE(model.browsing().currentPosition(), position);
    QCOMPARE(model.browsing().isCurrentSelected(), currentLiked);
    QCOMPARE(model.browsing().selectedCount(), likedCount);
}

void TestModelBrowsing::selectedItems_data() {
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("expected");
    // a, b, c and d are listed; the liked-only filter shows a, c and d.
    QTest::newRow("several, in list order, hidden ones left out")
        << QStringList{"d", "b", "a"} << "a" << QStringList{"a", "d"};
    // The selection counts only from two items up. With c alone selected, commands act on the
    // current item, a.
    QTest::newRow("one selected gives the current item")
        << QStringList{"c"} << "a" << QStringList{"a"};
    // The rule for a single item respects the filter too: b is current but hidden, so there is
    // nothing to act on.
    QTest::newRow("current hidden") << QStringList{"b"} << "b" << QStringList();
    QTest::newRow("nothing current") << QStringList() << QString() << QStringList();
}

void TestModelBrowsing::selectedItems() {
    QFETCH(QStringList, selection);
    QFETCH(QString, current);
    QFETCH(QStringList, expected);
    const auto path = [](const QString& name) { return "/f/" + name + ".jpg"; };
    GalleryModel model;
    model.browsing().setImages({path("a"), path("b"), path("c"), path("d")});
    model.likes().setSelectedNames({"a.jpg", "c.jpg", "d.jpg"});
    model.browsing().setOnlySelected(true);
    QSet<QString> selected;
    for (const QString& name : selection)
        selected.insert(path(name));
    // The current item is set afterwards, and a selection of several items has to outlast that.
    model.browsing().setSelection(selected);
    if (!current.isEmpty())
        model.browsing().setCurrentURL(path(current));
    QStringList paths;
    for (const QString& name : expected)
        paths.append(path(name));
    QCOMPARE(model.browsing().selectedItems(), paths);
    // Compared with the size of the whole selection as it was set, not with the number of items a
    // command would act on.
    QCOMPARE(model.browsing().isMultiSelection(), selection.size() > 1);
}

// The chosen and expected columns are relative to the temporary root, and an empty expected means
// that there is no folder at all.
void TestModelBrowsing::selectionFolderAndNames_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("namedFolder");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultName");
    // With no folder open there is nowhere to put likes, but the names shown to the user still
    // have a value.
    QTest::newRow("nothing open") << false << false << QString() << QString() << "Liked"
                                  << "Liked";
    // A chosen destination does not need an open folder. It changes the name of the destination,
    // not that of the default.
    QTest::newRow("chosen, nothing open") << false << false << "Picks"
                                          << "Picks"
                                          << "Picks"
                                          << "Liked";
    QTest::newRow("default") << true << false << QString() << "open/Liked"
                             << "Liked"
                             << "Liked";
    // A folder called Beğenilenler that already exists in the opened one is taken as the default
    // instead of Liked.
    QTest::newRow("default named") << true << true << QString() << "open/Beğenilenler"
                                   << "Beğenilenler"
                                   << "Beğenilenler";
    // The choice wins for the folder and its name, while the default name still tells what would
    // be used without it.
    QTest::newRow("chosen over the default") << true << true << "Picks"
                                             << "Picks"
                                             << "Picks"
                                             << "Beğenilenler";
}

void TestModelBrowsing::selectionFolderAndNames() {
    QFETCH(bool, open);
    QFETCH(bool, namedFolder);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QFETCH(QString, name);
    QFETCH(QString, defaultName);
    // Each row needs a root of its own: the default found for a folder is kept for the run, so a
    // shared path would carry one row's answer into the next.
    QTemporaryDir dir;
    const QString root = dir.path();
    // Has to exist before the model is asked for the default, since the first answer stays.
    if (namedFolder)
        fixtures::makeFolder(root + "/open/Beğenilenler");
    GalleryModel model;
    if (open)
        model.browsing().setFolder(root + "/open");
    if (!chosen.isEmpty())
        model.likes().setDestination(root + "/" + chosen);
    const std::optional<QString> folder = model.likes().selectionFolder();
    // Checked before the value is used, so a missing folder fails here and the comparison below
    // can be skipped.
    QCOMPARE(folder.has_value(), !expected.isEmpty());
    if (folder)
        QCOMPARE(*folder, root + "/" + expected);
    QCOMPARE(model.likes().destinationName(), name);
    QCOMPARE(model.likes().defaultDestinationName(), defaultName);
}

// The entry column says what stands at the path of the default folder; the body creates it by
// comparing these texts, so both places must agree.
void TestModelBrowsing::defaultDestinationTakesOnlyAFolder_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << "none"
                             << "Liked";
    QTest::newRow("folder") << "folder"
                            << "Beğenilenler";
    // Links are followed: what counts is the kind of thing at the other end, not the link itself.
    QTest::newRow("link to a folder") << "link to folder"
                                      << "Beğenilenler";
    QTest::newRow("file") << "file"
                          << "Liked";
    QTest::newRow("link to a file") << "link to file"
                                    << "Liked";
    // The name is taken in the folder but leads nowhere, so it is no use as a destination.
    QTest::newRow("dangling link") << "dangling link"
                                   << "Liked";
}

// A file named like the default folder would make every like of the folder fail; the folder
// then likes into "Liked", and a like there works.
void TestModelBrowsing::defaultDestinationTakesOnlyAFolder() {
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString root = dir.path() + "/open";
    const QString named = root + "/Beğenilenler";
    const QString photo = browse::makeItems(root, {"a.jpg"}).first();
    // The link targets lie outside the opened folder, so that only the entry itself can affect the
    // choice.
    fixtures::makeFolder(dir.path() + "/elsewhere");
    fixtures::writeFile(dir.path() + "/elsewhere.txt");
    if (entry == "folder")
        fixtures::makeFolder(named);
    else if (entry == "file")
        fixtures::writeFile(named);
    else if (entry == "link to folder")
        fixtures::symlinkTo(dir.path() + "/elsewhere", named);
    else if (entry == "link to file")
        fixtures::symlinkTo(dir.path() + "/elsewhere.txt", named);
    else if (entry == "dangling link")
        fixtures::symlinkTo(dir.path() + "/gone", named);

    const QString destination = Likes::defaultDestination(root);
    QCOMPARE(destination, root + "/" + expected);
    // The right path alone is not enough: a real like has to succeed with the destination that was
    // picked.
    SelectionStore store(root, destination);
    QVERIFY(store.select(photo).ok());
}

void TestModelBrowsing::defaultDestinationIsKeptForTheRun() {
    const QString root = folder("kept");
    fixtures::makeFolder(root);
    // This first question settles the answer for the folder, at a time when neither candidate
    // exists.
    QCOMPARE(Likes::defaultDestination(root), root + "/Liked");
    // Asked for the first time now, the folder would give Beğenilenler. The earlier answer must
    // hold, or likes of one run would be split between two folders.
    fixtures::makeFolder(root + "/Beğenilenler");
    QCOMPARE(Likes::defaultDestination(root), root + "/Liked");
    // A new model gets the same answer, so it is remembered for the process and not inside one
    // model.
    GalleryModel another;
    another.browsing().setFolder(root);
    QCOMPARE(another.likes().selectionFolder(), root + "/Liked");
}

void TestModelBrowsing::savedDestination_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // %1 is the folder asked about, %2 a folder that exists, %3 a file, %4 a path of nothing.
    QTest::newRow("nothing stored") << QString() << QString();
    // Raw strings keep the JSON quotes readable; the body replaces the markers with real paths, in
    // the expected column too.
    QTest::newRow("a folder") << R"({"%1": "%2"})"
                              << "%2";
    // Only existence is tested when the setting is read, so a path to a file is returned as well.
    QTest::newRow("a file") << R"({"%1": "%3"})"
                            << "%3";
    // A path that no longer exists counts as nothing saved.
    QTest::newRow("gone") << R"({"%1": "%4"})" << QString();
    // The lookup takes the exact folder: an entry for a subfolder says nothing about its parent.
    QTest::newRow("another folder's") << R"({"%1/x": "%2"})" << QString();
    // One value that is not text makes the whole dictionary unusable, even though the entry asked
    // for is well formed.
    QTest::newRow("a value not text") << R"({"%1": "%2", "other": 3})" << QString();
    // Valid JSON of the wrong shape and text that breaks off both read as nothing saved, without
    // an error.
    QTest::newRow("not a dictionary") << R"(["%1", "%2"])" << QString();
    QTest::newRow("not JSON") << R"({"%1": )" << QString();
}

void TestModelBrowsing::savedDestination() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString asked = dir.path() + "/open", existing = dir.path() + "/picks";
    const QString file = dir.path() + "/file.jpg", gone = dir.path() + "/gone";
    fixtures::makeFolder(asked);
    fixtures::makeFolder(existing);
    fixtures::writeFile(file);
    // Works on a copy and is used three times: for the setting, for the expected result and for
    // the check that reading left the setting unchanged.
    const auto filled = [&](const QString& text) {
        return QString(text)
            .replace("%1", asked)
            .replace("%2", existing)
            .replace("%3", file)
            .replace("%4", gone);
    };
    // For an empty text the key is not written at all, which tests the missing setting rather than
    // an empty one.
    if (!stored.isEmpty())
        Settings::current().setValue(destinationsKey(), filled(stored));
    const std::optional<QString> destination = Likes::savedDestination(asked);
    QCOMPARE(destination.value_or(QString()), filled(expected));
    // A stale entry stays where it is.
    QCOMPARE(Settings::current().value(destinationsKey()).toString(), filled(stored));
}

void TestModelBrowsing::commandsAreOffWhileScanning() {
    GalleryModel model;
    model.browsing().setFolder(QString("/f"));
    model.browsing().setImages({"/f/a.jpg"});
    model.browsing().setCurrentURL(QString("/f/a.jpg"));
    model.likes().setSelectedNames({"a.jpg"});
    // The stacks are filled directly, because only their being non-empty matters for the commands.
    model.changes().setUndoStack({changeOf(Change::Like{})});
    model.changes().setRedoStack({changeOf(Change::Unlike{})});
    // All four commands are on at first, so when they go off below, scanning is the only possible
    // cause.
    QVERIFY(model.canEdit());
    QVERIFY(model.changes().canUndo());
    QVERIFY(model.changes().canRedo());
    QVERIFY(model.likes().canUndoAllSelections());

    model.browsing().setScanning(true);
    QVERIFY(!model.canEdit());
    QVERIFY(!model.changes().canUndo());
    QVERIFY(!model.changes().canRedo());
    QVERIFY(!model.likes().canUndoAllSelections());

    // While changes run, Undo stays on even before anything reached the history.
    model.browsing().setScanning(false);
    // With an empty history, a running save is the only thing that can keep Undo on. Taking back
    // all likes at once, by contrast, is off while changes run.
    model.changes().setUndoStack({});
    model.changes().setSaving(true);
    QVERIFY(model.changes().canUndo());
    QVERIFY(!model.likes().canUndoAllSelections());
}

void TestModelBrowsing::undoAndRedoTitles() {
    GalleryModel model;
    // With an empty history the titles name no change.
    QCOMPARE(model.changes().undoTitle(), QString("Undo"));
    QCOMPARE(model.changes().redoTitle(), QString("Redo"));
    // The end of the list is the top of the stack: Like comes last, so it is named and Trash is
    // not.
    model.changes().setUndoStack({changeOf(Change::Trash{}), changeOf(Change::Like{})});
    model.changes().setRedoStack(
        {changeOf(Change::Group{"/f/new", {"/f/a.jpg", "/f/b.jpg"}, true, {}})});
    QCOMPARE(model.changes().undoTitle(), QString("Undo Like"));
    QCOMPARE(model.changes().redoTitle(), QString("Redo New Folder with 2 Items"));
}

// The row column is an index into the list of kinds in stepNames(). Inserting a kind there shifts
// the rows after it, so the two have to be changed together.
void TestModelBrowsing::stepNames_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    // Clips, batches, renders and sequences carry their own title, which is passed through as it
    // is.
    QTest::newRow("clips") << 0 << "Save to Folder";
    QTest::newRow("cut start") << 1 << "Cut Start";
    QTest::newRow("trash") << 2 << "Move to Trash";
    // This row and the next differ only in the flag of Group, which says whether the folder is new
    // and so selects the wording.
    QTest::newRow("group into a new folder") << 3 << "New Folder with 4 Items";
    QTest::newRow("group into a folder") << 4 << "Move 4 Items";
    // The copied list is four.mid(1), the paths from the second on, so the title has to count 3.
    QTest::newRow("copy group") << 5 << "New Folder with 3 Items";
    // The batch in the list holds no changes at all, so the 3 comes from its text and not from
    // counting.
    QTest::newRow("batch") << 6 << "Move 3 Items to Trash";
    QTest::newRow("render") << 7 << "Export Video";
    QTest::newRow("sequence") << 8 << "Split";
    QTest::newRow("rename") << 9 << "Rename";
    QTest::newRow("like") << 10 << "Like";
    QTest::newRow("unlike") << 11 << "Unlike";
}

void TestModelBrowsing::stepNames() {
    QFETCH(int, row);
    QFETCH(QString, expected);
    const QStringList four{"/f/1.jpg", "/f/2.jpg", "/f/3.jpg", "/f/4.jpg"};
    // Built whole for each row; the values inside matter only where a title is made from them, as
    // with the number of paths.
    const QList<Change::Kind> kinds{
        Change::Clips{ClipEdit{{}, {}, {}, "Save to Folder"}},
        Change::CutStart{2.5},
        Change::Trash{},
        Change::Group{"/f/new", four, true, {}},
        Change::Group{"/f/old", four, false, {}},
        Change::CopyGroup{"/f/copy", four.mid(1), std::nullopt},
        Change::Batch{{}, "Move 3 Items to Trash"},
        Change::Render{{}, "Export Video", std::nullopt, std::nullopt},
        Change::Sequence{{}, {}, "Split"},
        Change::Rename{"/f/b.jpg"},
        Change::Like{},
        Change::Unlike{},
    };
    QCOMPARE(Changes::name(kinds.at(row)), expected);
}

void TestModelBrowsing::toggleInspectorAnimates() {
    GalleryModel model;
    std::optional<Animation> animation;
    // The animation is read while the notice is being sent, because that is when a listener would
    // need it; it may no longer be current once the call has returned.
    connect(&model, &GalleryModel::willChange, this, [&] { animation = Motion::current(); });
    model.view().toggleInspector();
    QVERIFY(model.view().showingInspector());
    // Compared with the resolved form of the motion, so both sides have gone through the same
    // resolution.
    QVERIFY(animation == Motion::resolved(Motion::snappy()));
    model.view().toggleInspector();
    QVERIFY(!model.view().showingInspector());
}

void TestModelBrowsing::revealSelections() {
    GalleryModel model;
    // With no folder open there is no like folder to show, so the command does nothing and says
    // nothing.
    model.likes().revealSelections();
    QVERIFY(!model.view().toast());
    QVERIFY(m_desktop.calls.isEmpty());

    const QString root = folder("reveal");
    fixtures::makeFolder(root);
    model.browsing().setFolder(root);
    // The folder is open but nothing has been liked yet. A hint takes the place of the file
    // manager, and the command does not create the folder.
    model.likes().revealSelections();
    QVERIFY(model.view().toast());
    QCOMPARE(model.view().toast()->message, QString("Photos you like will collect here"));
    QCOMPARE(model.view().toast()->systemImage, QString("folder"));
    QVERIFY(!model.view().toast()->action);
    QVERIFY(m_desktop.calls.isEmpty());

    // The default was settled as Liked by the call before, so creating that folder is enough for
    // the same command to find it.
    fixtures::makeFolder(root + "/Liked");
    model.likes().revealSelections();
    QCOMPARE(m_desktop.calls.size(), 1);
    QCOMPARE(m_desktop.calls[0].method, QString("ShowFolders"));
    // The file manager is given URIs, not plain paths.
    QCOMPARE(m_desktop.calls[0].uris, QStringList{QUrl::fromLocalFile(root + "/Liked").toString()});
    // The desktop answered the call, so nothing had to be opened in another way.
    QVERIFY(m_desktop.opened.isEmpty());
}

void TestModelBrowsing::revealCurrent() {
    GalleryModel model;
    // Without a current item no call goes out, not even one with an empty list.
    model.revealCurrent();
    QVERIFY(m_desktop.calls.isEmpty());

    const QString a = "/f/a b.jpg", b = "/f/b.jpg", c = "/f/c.jpg";
    model.browsing().setImages({a, b, c});
    model.browsing().setCurrentURL(b);
    model.revealCurrent();
    // The selection leaves out the current b.jpg, and from here on it alone decides what is shown.
    model.browsing().setSelection({c, a});
    model.revealCurrent();
    // One call for each command, so two selected files are shown together instead of one after the
    // other.
    QCOMPARE(m_desktop.calls.size(), 2);
    QCOMPARE(m_desktop.calls[0].method, QString("ShowItems"));
    QCOMPARE(m_desktop.calls[0].uris, QStringList{"file:///f/b.jpg"});
    // The files come in list order although c was named first, and the space in the name is
    // escaped as %20.
    QCOMPARE(m_desktop.calls[1].uris, QStringList({"file:///f/a%20b.jpg", "file:///f/c.jpg"}));
}

MORVANE_TEST_MAIN(TestModelBrowsing)
#include "test_model_browsing.moc"
