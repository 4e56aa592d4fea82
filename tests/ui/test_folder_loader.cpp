// The folder tree's nodes and listings over real temporary folders.
#include "core/folder_order.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "ui/sidebar/folder_loader.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Takes the last part of each url and marks folders with a trailing slash, so one string
// comparison checks name, kind and order together: a folder at /tmp/r/sub becomes "sub/". A url
// that itself ended in a slash would give an empty name.
QStringList namesOf(const QList<FolderLoader::Entry>& entries) {
    QStringList names;
    for (const FolderLoader::Entry& entry : entries)
        names.append(entry.url.section('/', -1) + (entry.isFolder ? "/" : ""));
    return names;
}

// Writes nodes in the same notation as the raw entries, so both kinds of listing compare with the
// same sort of expected list.
QStringList namesOf(const QList<FolderItem*>& nodes) {
    QStringList names;
    for (const FolderItem* node : nodes)
        names.append(node->url().section('/', -1) + (node->isFolder() ? "/" : ""));
    return names;
}

// Reads the node's children until its listing has been installed.
std::optional<QList<FolderItem*>> listed(FolderLoader& loader, FolderItem& node) {
    // The spy must exist before children() starts the listing, or wait() could miss the signal.
    QSignalSpy installed(&loader, &FolderLoader::listed);
    loader.children(node);
    // A timeout gives an empty list rather than nullopt, because nullopt is the answer for a leaf
    // and a test must be able to tell the two apart.
    if (!installed.wait(5000))
        return QList<FolderItem*>{};
    return loader.children(node);
}

// Gives the node for a path, resolving it first.
FolderItem& resolved(FolderLoader& loader, const QString& path) {
    QSignalSpy done(&loader, &FolderLoader::resolved);
    loader.resolve({path});
    // Waits only while there is no node yet: resolving a path that is already known emits no
    // signal, so an unconditional wait would run into its timeout.
    if (!loader.find(path))
        done.wait(5000);
    return *loader.find(path);
}

} // namespace

// The static list() is checked directly, with no event loop. Everything about nodes goes through a
// live loader whose results arrive later, so those tests wait for its signals before they look at
// a node.
class TestFolderLoader : public QObject {
    Q_OBJECT
private slots:
    void listsWhatATreeShows_data();
    void listsWhatATreeShows();
    void resolvesRootsOffTheMainThread();
    void listsAFolderOnceWhateverTheReads();
    void aFolderWithNothingToShowBecomesALeaf();
    void refreshRaisesVersionsUpThePathAndRelistsOnRead();
    void aChangeDuringAListingIsListedAgain();
    void reorderFollowsTheSavedOrderWithoutListing();
};

// Entries ending in a slash are made as folders, the others as files; the expected names use the
// same notation.
void TestFolderLoader::listsWhatATreeShows_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("savedOrder");
    QTest::addColumn<QStringList>("expected");
    // Comparing plain text would put "a10" before "a2" and "Z.jpg" before "y.jpg"; here 2 comes
    // before 10, and y before Z whatever the case.
    QTest::newRow("folders first, numbers by value, case ignored")
        << QStringList{"b/", "a10/", "a2/", "Z.jpg", "y.jpg", "Img 10.jpg", "Img 2.jpg"}
        << QStringList{}
        << QStringList{"a2/", "a10/", "b/", "Img 2.jpg", "Img 10.jpg", "y.jpg", "Z.jpg"};
    QTest::newRow("hidden entries and other files stay out")
        << QStringList{".hidden/", ".secret.jpg", "notes.txt", "song.mp3", "clip.mov", "p.heic"}
        << QStringList{} << QStringList{"clip.mov", "p.heic"};
    // The saved order names c and a only. The unnamed b.jpg follows them, and sub/ leads although
    // the order does not mention it.
    QTest::newRow("the folder's own order, subfolders still first")
        << QStringList{"sub/", "a.jpg", "b.jpg", "c.jpg"} << QStringList{"c.jpg", "a.jpg"}
        << QStringList{"sub/", "c.jpg", "a.jpg", "b.jpg"};
}

void TestFolderLoader::listsWhatATreeShows() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, savedOrder);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    for (const QString& entry : entries) {
        if (entry.endsWith('/'))
            fixtures::makeFolder(root.filePath(entry.chopped(1)));
        else
            fixtures::writeFile(root.filePath(entry));
    }
    // Rows without a saved order store nothing for the folder, so they test the default sorting.
    if (!savedOrder.isEmpty())
        FolderOrder::set(savedOrder, root.path());
    QCOMPARE(namesOf(FolderLoader::list(root.path())), expected);
}

// A link to a folder inside a root is never a folder of the tree (it could lead round in a
// circle); a root that is a link to a folder (~/Pictures on another disk) is that folder; a link
// to a photo is a photo.
void TestFolderLoader::resolvesRootsOffTheMainThread() {
    QTemporaryDir root;
    fixtures::makeFolder(root.filePath("real"));
    fixtures::writeFile(root.filePath("a.jpg"));
    // This link points at a folder inside the same root, so it must be missing from the listing of
    // root below, while the link to a photo is listed in real/.
    fixtures::symlinkTo(root.filePath("real"), root.filePath("link"));
    fixtures::symlinkTo(root.filePath("a.jpg"), root.filePath("real/linked.jpg"));
    FolderLoader loader;
    QCOMPARE(namesOf(FolderLoader::list(root.path())), (QStringList{"real/", "a.jpg"}));
    QCOMPARE(namesOf(FolderLoader::list(root.filePath("real"))), (QStringList{"linked.jpg"}));

    // One path of each kind: a folder, a link to a folder, a file, and a path that does not exist.
    const QStringList asked{root.filePath("real"), root.filePath("link"), root.filePath("a.jpg"),
                            root.filePath("gone")};
    QSignalSpy done(&loader, &FolderLoader::resolved);
    loader.resolve(asked);
    // Even an existing folder has no node straight after resolve(): the answer comes through the
    // event loop.
    QVERIFY(!loader.find(asked[0]));
    QVERIFY(done.wait(5000));
    QList<bool> folders;
    // The missing path is dereferenced too: it gets a node like the others, one that is not a
    // folder.
    for (const QString& path : asked)
        folders.append(loader.find(path)->isFolder());
    QCOMPARE(folders, (QList<bool>{true, true, false, false}));
    QCOMPARE(namesOf(FolderLoader::list(root.filePath("link"))), (QStringList{"linked.jpg"}));
    // Asking again for known paths must not emit a second signal; the event loop turns once so
    // that a queued one would be counted.
    loader.resolve(asked);
    QCoreApplication::processEvents();
    QCOMPARE(done.size(), 1);
}

void TestFolderLoader::listsAFolderOnceWhateverTheReads() {
    QTemporaryDir root;
    fixtures::writeFile(root.filePath("a.jpg"));
    FolderLoader loader;
    FolderItem& node = resolved(loader, root.path());
    QSignalSpy installed(&loader, &FolderLoader::listed);
    // An empty list, not nullopt, means a folder whose children are not known yet. The second read
    // finds the listing already under way and must not start another.
    QCOMPARE(loader.children(node), QList<FolderItem*>{});
    QCOMPARE(loader.children(node), QList<FolderItem*>{});
    QVERIFY(node.isLoading());
    QVERIFY(installed.wait(5000));
    // Gives a wrongly started second listing a chance to report before the signals are counted.
    QCoreApplication::processEvents();
    QCOMPARE(installed.size(), 1);
    QCOMPARE(loader.generation(), 1);
    QCOMPARE(namesOf(*loader.children(node)), QStringList{"a.jpg"});
    // A file is a leaf and never lists.
    QCOMPARE(loader.children(*loader.children(node)->first()), std::nullopt);
    QCOMPARE(loader.generation(), 1);
}

void TestFolderLoader::aFolderWithNothingToShowBecomesALeaf() {
    QTemporaryDir root;
    fixtures::writeFile(root.filePath("song.mp3"));
    fixtures::writeFile(root.filePath("notes.txt"));
    FolderLoader loader;
    FolderItem& node = resolved(loader, root.path());
    QCOMPARE(node.state(), FolderItem::Children::notLoaded);
    // Only an installed listing can give nullopt here, since the helper returns an empty list when
    // it times out.
    QCOMPARE(listed(loader, node), std::nullopt);
    QCOMPARE(node.state(), FolderItem::Children::none);
    // Listed once: reading again lists nothing until the folder is refreshed.
    QCOMPARE(loader.children(node), std::nullopt);
    QVERIFY(!node.isLoading());
}

void TestFolderLoader::refreshRaisesVersionsUpThePathAndRelistsOnRead() {
    QTemporaryDir root;
    fixtures::writeFile(root.filePath("x/y/a.jpg"));
    FolderLoader loader;
    FolderItem& top = resolved(loader, root.path());
    // Nodes exist only below a listed folder, so the path has to be listed level by level, from
    // the top down to y.
    FolderItem& x = *listed(loader, top)->first();
    FolderItem& y = *listed(loader, x)->first();
    QCOMPARE(namesOf(*listed(loader, y)), QStringList{"a.jpg"});
    // The versions are copied as numbers because the nodes change in place.
    const QList<int> before{top.version(), x.version(), y.version()};
    const int generation = loader.generation();

    fixtures::writeFile(root.filePath("x/y/b.jpg"));
    // The path ends in a slash while the nodes' urls do not, and it still has to reach y.
    loader.refresh(root.filePath("x/y/"));
    QCOMPARE((QList<int>{top.version(), x.version(), y.version()}),
             (QList<int>{before[0] + 1, before[1] + 1, before[2] + 1}));
    // Every folder on the path gets a new version, but only y itself needs listing again.
    QVERIFY(y.isStale());
    QVERIFY(!x.isStale());
    // Refreshing only marks the node; the generation stays until a new listing is installed, which
    // the read below sets off.
    QCOMPARE(loader.generation(), generation);
    // The old children stay until the new listing is in.
    QCOMPARE(namesOf(*loader.children(y)), QStringList{"a.jpg"});
    QSignalSpy installed(&loader, &FolderLoader::listed);
    QVERIFY(installed.wait(5000));
    QCOMPARE(namesOf(*loader.children(y)), (QStringList{"a.jpg", "b.jpg"}));
}

void TestFolderLoader::aChangeDuringAListingIsListedAgain() {
    QTemporaryDir root;
    fixtures::writeFile(root.filePath("a.jpg"));
    FolderLoader loader;
    FolderItem& node = resolved(loader, root.path());
    QSignalSpy installed(&loader, &FolderLoader::listed);
    // Starts a listing that is still running when the folder changes and is refreshed.
    loader.children(node);
    fixtures::writeFile(root.filePath("b.jpg"));
    loader.refresh(root.path());
    // The first signal belongs to the listing under way, the second to the one that follows it
    // without another read from the test.
    QTRY_COMPARE_WITH_TIMEOUT(installed.size(), 2, 5000);
    QVERIFY(!node.isStale());
    // Looks at loaded() on the node, so the check does not go through the loader and cannot set
    // off a listing.
    QCOMPARE(namesOf(node.loaded()), (QStringList{"a.jpg", "b.jpg"}));
}

void TestFolderLoader::reorderFollowsTheSavedOrderWithoutListing() {
    QTemporaryDir root;
    for (const QString name : {"sub/c.jpg", "a.jpg", "b.jpg", "c.jpg"})
        fixtures::writeFile(root.filePath(name));
    FolderLoader loader;
    FolderItem& node = resolved(loader, root.path());
    QCOMPARE(namesOf(*listed(loader, node)), (QStringList{"sub/", "a.jpg", "b.jpg", "c.jpg"}));
    const QList<FolderItem*> before = node.loaded();

    // Names two of the three photos, so a.jpg has to move behind them.
    FolderOrder::set({"c.jpg", "b.jpg"}, root.path());
    QSignalSpy installed(&loader, &FolderLoader::listed);
    loader.reorder(root.path());
    // The signal has come although the event loop has not run since reorder(), so the new order
    // was installed within the call.
    QCOMPARE(installed.size(), 1);
    QVERIFY(!node.isLoading());
    QCOMPARE(namesOf(node.loaded()), (QStringList{"sub/", "c.jpg", "b.jpg", "a.jpg"}));
    // The same node object, not an equal one: reordering keeps the nodes that views may point to.
    QCOMPARE(node.loaded().first(), before.first());
}

MORVANE_TEST_MAIN(TestFolderLoader)
#include "test_folder_loader.moc"
