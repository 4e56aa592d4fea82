/*
 * Exercises opening folders and files through a GalleryModel, from the call to open up to the
 * published listing, current item, likes, clip records and error message. Each test builds folders
 * under one shared temporary directory and starts from a model of its own. Opening is
 * asynchronous: the call returns while the scan is still pending, so a test waits through a browse
 * helper before it checks the outcome. The tests on overlapping opens depend on exactly when the
 * event loop runs, so an added wait between two opens would change what they prove.
 */
#include "browse_fixtures.h"
#include "core/gallery_scanner.h"
#include "core/selection_store.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "support/test_home.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <semaphore>

class TestModelOpen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void openingShowsTheOpenedItem_data();
    void openingShowsTheOpenedItem();
    void openReadsTheChosenDestination_data();
    void openReadsTheChosenDestination();
    void emptyFolder_data();
    void emptyFolder();
    void failedOpenKeepsWhatIsBrowsed_data();
    void failedOpenKeepsWhatIsBrowsed();
    void damagedLikeRecordsAreReported();
    void namedFileDoesNotBreakLikes();
    void laterOpenWins();
    void supersededOpenRaisesNoAlert();
    void reopeningKeepsTheHistory();
    void unreadableNamesAreToldOncePerOpen_data();
    void unreadableNamesAreToldOncePerOpen();

private:
    // A folder of three photos, a.jpg, b.jpg and c.jpg.
    QString photoFolder(const QString& name) {
        // Pass a name not used before in this run: the directory is not emptied between tests, so
        // a reused name would bring along files such as a Liked folder from an earlier one.
        const QString folder = m_dir.filePath(name);
        browse::makeItems(folder, {"a.jpg", "b.jpg", "c.jpg"});
        return folder;
    }

    // Qt Test runs all test functions on one object, so this directory is shared by every test and
    // data row and is removed when that object is destroyed.
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and each data row. Recent folders and saved
// destinations live in the settings, so without it a leftover entry would break checks such as the
// one that expects a single recent folder.
void TestModelOpen::init() {
    browse::clearSettings();
}

void TestModelOpen::openingShowsTheOpenedItem_data() {
    // What is added to the folder's path: nothing opens the folder itself, "/" gives the same
    // folder with a trailing slash, and a name opens that file.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("current");
    QTest::newRow("folder") << QString() << "a.jpg";
    QTest::newRow("photo") << "b.jpg"
                           << "b.jpg";
    QTest::newRow("folder given with a trailing slash") << "/"
                                                        << "a.jpg";
}

void TestModelOpen::openingShowsTheOpenedItem() {
    QFETCH(QString, opened);
    QFETCH(QString, current);
    // The row's tag names the folder, so each row opens a fresh one.
    const QString folder = photoFolder(QTest::currentDataTag());
    // The row "photo" gives folder/b.jpg and the trailing slash row gives folder/. The folder is
    // compared without the slash further down, so the model has to drop it.
    const QString url = opened == "/"      ? folder + "/"
                        : opened.isEmpty() ? folder
                                           : folder + "/" + opened;
    GalleryModel model;
    // The project page and the message are set first so that the checks after the open prove that
    // it cleared them.
    model.projects().setProjectPage(ProjectPage{"/v/a.mp4", ProjectShelf::music});
    model.view().setErrorMessage(QString("earlier"));
    // The open still counts as scanning when it publishes the listing, so the commands that
    // wait for a scan stay refused until its clip records are read too.
    std::optional<bool> scanningWhenListed;
    connect(&model, &GalleryModel::willChange, this, [&] {
        // Only the first signal that finds a listing is recorded; the optional keeps later
        // signals, sent once scanning is over, from overwriting the answer.
        if (!model.browsing().images().isEmpty() && !scanningWhenListed)
            scanningWhenListed = model.browsing().isScanning();
    });

    model.browsing().open(url);
    // No event loop has run since the call, so these four checks describe what open does before it
    // returns: scanning has begun, the old page and message are gone, and the folder is not yet
    // published.
    QVERIFY(model.browsing().isScanning());
    QVERIFY(!model.projects().projectPage());
    QVERIFY(!model.view().errorMessage());
    QVERIFY(!model.browsing().folder());
    QVERIFY(browse::photoShown(model));

    QCOMPARE(scanningWhenListed, true);
    QCOMPARE(model.browsing().folder(), folder);
    QCOMPARE(model.browsing().images(),
             QStringList({folder + "/a.jpg", folder + "/b.jpg", folder + "/c.jpg"}));
    QCOMPARE(model.browsing().currentURL(), folder + "/" + current);
    // The selection follows the current item: opening b.jpg selects b.jpg alone, and opening the
    // folder selects its first photo.
    QCOMPARE(model.browsing().selection(), QSet<QString>{folder + "/" + current});
    QVERIFY(model.browsing().photo());
    QCOMPARE(model.browsing().photo()->width, 64);
    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.browsing().recentFolders(), QStringList{folder});
    // The recent folders have to reach the settings as well as the model, or the next model would
    // not know them.
    QCOMPARE(Settings::current().json("recentFolders").toArray(), QJsonArray{folder});
    // The first open pushes nothing onto the history.
    QVERIFY(model.browsing().backHistory().isEmpty());
    QVERIFY(model.browsing().forwardHistory().isEmpty());
    // Nothing here creates this folder. The default destination is a path derived from the open
    // folder before anything has been liked.
    QCOMPARE(model.likes().destination(), folder + "/Liked");
    QVERIFY(model.likes().selectedNames().isEmpty());
    QVERIFY(model.editing().clipRecords().isEmpty());
}

void TestModelOpen::openReadsTheChosenDestination_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << QString() << "Liked";
    QTest::newRow("saved") << "Picks"
                           << "Picks";
    // Nothing creates a folder named Moved, so the saved path points nowhere and the default is
    // expected instead.
    QTest::newRow("saved one moved away") << "Moved"
                                          << "Liked";
}

// Likes and clips are read from the destination in force: a saved one while it exists, else
// the default.
void TestModelOpen::openReadsTheChosenDestination() {
    QFETCH(QString, saved);
    QFETCH(QString, expected);
    const QString folder = photoFolder(QTest::currentDataTag());
    const QString destination = folder + "/" + expected;
    // The records are written through a separate store before the model exists, so the model can
    // only know them by reading them from disk.
    SelectionStore store(folder, destination);
    QVERIFY(store.select(folder + "/b.jpg").ok());
    const QString clip = destination + "/a (0.00-1.00).mp4";
    fixtures::writeFile(clip, "clip");
    // The digest is taken from the clip file and dereferenced at once, so the file has to be
    // written before this line.
    const ClipRecord record{"a.jpg",     0, 1, "a (0.00-1.00).mp4", *SelectionStore::digest(clip),
                            std::nullopt};
    QVERIFY(store.recordClip(record).ok());
    // Records in another place that must not be read.
    SelectionStore other(folder, folder + "/Other");
    // If these records were read too, c.jpg would turn up among the selected names, which are
    // expected to hold b.jpg alone.
    QVERIFY(other.select(folder + "/c.jpg").ok());
    // The setting maps a folder's path to its destination's path, so the row "saved" stores
    // folder/Picks under folder. It has to be in place before the open that reads it.
    if (!saved.isEmpty())
        Settings::current().setJson("destinations", QJsonObject{{folder, folder + "/" + saved}});

    GalleryModel model;
    QVERIFY(browse::openAndWait(model, folder));
    QCOMPARE(model.likes().destination(), destination);
    QCOMPARE(model.likes().selectedNames(), QSet<QString>{"b.jpg"});
    QCOMPARE(model.editing().clipRecords().size(), 1);
    QCOMPARE(model.editing().clipRecords().first().fileName, record.fileName);
    QVERIFY(!model.view().errorMessage());
}

void TestModelOpen::emptyFolder_data() {
    QTest::addColumn<bool>("savedDestination");
    QTest::newRow("default destination") << false;
    QTest::newRow("saved destination") << true;
}

void TestModelOpen::emptyFolder() {
    QFETCH(bool, savedDestination);
    const QString before = photoFolder(QString("before %1").arg(savedDestination));
    const QString empty = m_dir.filePath(QString("empty %1").arg(savedDestination));
    // A text file is not media, so the folder exists and can be scanned but has nothing to list.
    fixtures::writeFile(empty + "/notes.txt");
    const QString picks = m_dir.filePath("picks");
    fixtures::makeFolder(picks);
    // The key has no trailing slash although the folder is opened with one below, so the saved
    // destination is found only if the path is cleaned before the lookup.
    if (savedDestination)
        Settings::current().setJson("destinations", QJsonObject{{empty, picks}});

    GalleryModel model;
    QVERIFY(browse::photoShown(model) && browse::openAndWait(model, before));
    // The filter is switched on in the first folder to show that opening the next one switches it
    // off.
    model.browsing().setOnlySelected(true);
    QVERIFY(browse::openAndWait(model, empty + "/"));
    QCOMPARE(model.browsing().folder(), empty);
    QVERIFY(model.browsing().images().isEmpty());
    QVERIFY(model.browsing().visibleImages().isEmpty());
    QVERIFY(!model.browsing().currentURL());
    QVERIFY(!model.browsing().photo());
    QVERIFY(model.browsing().placeholder().isNull());
    QVERIFY(!model.browsing().onlySelected());
    QVERIFY(model.likes().selectedNames().isEmpty());
    // An empty folder gets no default destination, but a saved one still counts: the first row
    // expects no value and the second expects picks.
    QCOMPARE(model.likes().destination().has_value(), savedDestination);
    if (savedDestination)
        QCOMPARE(*model.likes().destination(), picks);
    QVERIFY(!model.view().errorMessage());
    // The folder that was left goes onto the back history, yet the empty one does not join the
    // recent folders.
    QCOMPARE(model.browsing().backHistory(), QStringList{before});
    QCOMPARE(model.browsing().recentFolders(), QStringList{before});
}

void TestModelOpen::failedOpenKeepsWhatIsBrowsed_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("folder deleted") << "deleted";
    // The file's folder holds nothing but this text file, so opening it finds no media to list.
    QTest::newRow("file in a folder without media") << "plain/notes.txt";
}

void TestModelOpen::failedOpenKeepsWhatIsBrowsed() {
    QFETCH(QString, target);
    const QString browsed = photoFolder(QString("browsed ") + QTest::currentDataTag());
    const QString path = m_dir.filePath(target);
    if (target == "deleted")
        fixtures::makeFolder(path);
    else
        fixtures::writeFile(path);
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, browsed + "/b.jpg"));
    // The zoom acts as a marker. It is expected to be back at 1.0 after the failed open, which
    // tells an item that was shown again from one that was never touched.
    model.view().setZoom(2);
    if (target == "deleted")
        QVERIFY(QDir(path).removeRecursively());
    // The wording comes from scanning the same path directly, so this test keeps working when the
    // text changes. The scan has to fail here, because its error is read without a check; that is
    // why the folder is deleted first.
    const QString expected = GalleryScanner::scan(path).error().message();

    model.browsing().open(path);
    QVERIFY(browse::photoShown(model));
    QCOMPARE(model.view().errorMessage(), expected);
    QCOMPARE(model.browsing().folder(), browsed);
    QCOMPARE(model.browsing().images().size(), 3);
    // The item whose loading the open stopped is shown again.
    QCOMPARE(model.browsing().currentURL(), browsed + "/b.jpg");
    QCOMPARE(model.view().zoom(), 1.0);
    QVERIFY(model.browsing().photo());
    // A failed open leaves no trace: nothing is pushed onto the history and the target does not
    // become a recent folder.
    QVERIFY(model.browsing().backHistory().isEmpty());
    QCOMPARE(model.browsing().recentFolders(), QStringList{browsed});
}

void TestModelOpen::damagedLikeRecordsAreReported() {
    const QString folder = photoFolder("damaged");
    // The JSON breaks off after its first key and cannot be parsed. Because a folder of this name
    // already exists, it is the destination in force instead of Liked.
    fixtures::writeFile(folder + "/Beğenilenler/" + SelectionStore::likesFileName,
                        "[{\"sourceName\"");
    GalleryModel model;
    QVERIFY(browse::photoShown(model) && browse::openAndWait(model, folder));
    QCOMPARE(model.view().errorMessage(), galleryErrorMessage(GalleryError::invalidManifest));
    // Damaged records do not stop the open: the folder and its first photo are shown, the likes
    // stay empty, and the message is the only sign.
    QCOMPARE(model.browsing().folder(), folder);
    QCOMPARE(model.browsing().currentURL(), folder + "/a.jpg");
    QVERIFY(model.likes().selectedNames().isEmpty());
    QCOMPARE(model.likes().destination(), folder + "/Beğenilenler");
}

// A file that takes the default folder's name leaves the folder with "Liked", where likes work.
void TestModelOpen::namedFileDoesNotBreakLikes() {
    const QString folder = photoFolder("named file");
    // A plain file, not a folder, so no likes can be stored beneath this path.
    fixtures::writeFile(folder + "/Beğenilenler", "mine");
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, folder));
    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.likes().selectionFolder(), folder + "/Liked");
    // Liking through a store at the folder the model names proves that it can be written, and the
    // second open proves that the model reads the like back from there.
    SelectionStore store(folder, model.likes().selectionFolder());
    QVERIFY(store.select(folder + "/a.jpg").ok());
    QVERIFY(browse::openAndWait(model, folder));
    QCOMPARE(model.likes().selectedNames(), QSet<QString>{"a.jpg"});
}

void TestModelOpen::laterOpenWins() {
    const QString first = photoFolder("first"), second = photoFolder("second");
    GalleryModel model;
    QSignalSpy currents(&model, &GalleryModel::currentURLChanged);
    QList<std::optional<QString>> folders;
    // Notes the folder at every signal, so that even a brief appearance of the first one would be
    // caught, not just the final state.
    connect(&model, &GalleryModel::willChange, this,
            [&] { folders.append(model.browsing().folder()); });
    model.browsing().open(first);
    // Called without returning to the event loop, so the first open is replaced before the model
    // can take its result.
    model.browsing().open(second + "/c.jpg");
    QVERIFY(browse::photoShown(model));
    QCOMPARE(model.browsing().folder(), second);
    QCOMPARE(model.browsing().currentURL(), second + "/c.jpg");
    QCOMPARE(model.browsing().recentFolders(), QStringList{second});
    QVERIFY(model.browsing().backHistory().isEmpty());
    // The first open never published a folder or an item.
    QVERIFY(!folders.contains(first));
    // Two opens but one change of the current item: the first one never set it.
    QCOMPARE(currents.size(), 1);
}

// The first open's like records are still being read when the second open begins; the error
// they give must not reach the alert of the folder that is opened instead.
void TestModelOpen::supersededOpenRaisesNoAlert() {
    const QString damaged = photoFolder("superseded");
    fixtures::writeFile(damaged + "/Liked/" + SelectionStore::likesFileName, "not json");
    const QString wanted = photoFolder("wanted");
    GalleryModel model;
    std::atomic<bool> holding = false;
    // Starts at zero, so the body on the read queue blocks in acquire until the test releases it.
    std::binary_semaphore release(0);

    model.browsing().open(damaged);
    // Holds the read queue after the first scan, so the first open waits for its records there.
    auto hold = model.changes().readQueue().run([&]() -> Status {
        holding = true;
        release.acquire();
        return success();
    });
    // The coroutine takes the work as a parameter, so its own frame keeps the work alive until it
    // ends, although the returned task is dropped at once. The lambda captures nothing, so it does
    // not matter that the closure is gone by then.
    [](auto work) -> QCoro::Task<> { co_await work; }(std::move(hold));
    QVERIFY(QTest::qWaitFor([&] { return holding.load(); }, 10000));
    // The first scan's result was posted before the hold began: the first open takes it and
    // asks for its records behind the hold.
    QCoreApplication::processEvents();
    // The second open starts while the first one's record reading is stuck behind the hold.
    // Releasing only afterwards makes the parse error arrive when its open has already been
    // replaced.
    model.browsing().open(wanted);
    release.release();

    QVERIFY(browse::photoShown(model));
    QCOMPARE(model.browsing().folder(), wanted);
    QCOMPARE(model.view().errorMessage(), std::nullopt);
}

void TestModelOpen::reopeningKeepsTheHistory() {
    const QString a = photoFolder("history a"), b = photoFolder("history b");
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, a));
    QVERIFY(browse::openAndWait(model, b));
    model.browsing().goBack();
    QVERIFY(browse::opened(model));
    QCOMPARE(model.browsing().folder(), a);
    QCOMPARE(model.browsing().forwardHistory(), QStringList{b});
    // Opening another photo of the folder already shown is no move between folders: nothing goes
    // onto the back history, and b stays reachable forward.
    QVERIFY(browse::openAndWait(model, a + "/c.jpg"));
    QCOMPARE(model.browsing().currentURL(), a + "/c.jpg");
    QVERIFY(model.browsing().backHistory().isEmpty());
    QCOMPARE(model.browsing().forwardHistory(), QStringList{b});
    // Newest first and without duplicates: a was opened, then b, then a again, which moves a to
    // the front instead of listing it twice.
    QCOMPARE(model.browsing().recentFolders(), QStringList({a, b}));
}

void TestModelOpen::unreadableNamesAreToldOncePerOpen_data() {
    QTest::addColumn<QByteArrayList>("unreadable");
    QTest::addColumn<QStringList>("readable");
    QTest::addColumn<QString>("message"); // empty: nothing is told
    // The bytes are not valid UTF-8 and would decode to replacement characters. The second
    // readable file really has those characters in its name and must stay listed, so looking for
    // them in a decoded name is not enough to find the unreadable ones.
    QTest::newRow("among photos") << QByteArrayList{"\xff\xfe.jpg"}
                                  << QStringList{"a.jpg", "\ufffd\ufffd.jpg"}
                                  << "1 item was left out because its name can\u2019t be read";
    // No item is left to list, but the open still succeeds, and two names call for the plural
    // wording.
    QTest::newRow("nothing else") << QByteArrayList{"\xff.jpg", "\xfe.mov"} << QStringList()
                                  << "2 items were left out because their names can\u2019t be read";
    QTest::newRow("every name readable") << QByteArrayList() << QStringList{"a.jpg"} << QString();
}

void TestModelOpen::unreadableNamesAreToldOncePerOpen() {
    QFETCH(QByteArrayList, unreadable);
    QFETCH(QStringList, readable);
    QFETCH(QString, message);
    const QString folder = m_dir.filePath(QString("names ") + QTest::currentDataTag());
    fixtures::makeFolder(folder);
    const QStringList listed = browse::makeItems(folder, readable);
    // Names are written as raw bytes, since a QString could not carry them to the disk unchanged.
    for (const QByteArray& name : unreadable)
        fixtures::writeFileNamed(folder, name, "x");
    GalleryModel model;
    // Every value the toast held: each change reads the one before it.
    QSet<QUuid> told;
    // Toasts are told apart by id, so one that stays up over several signals counts once, while a
    // second one with the same words counts again.
    const auto collect = [&] {
        if (model.view().toast() && model.view().toast()->message == message)
            told.insert(model.view().toast()->id);
    };
    connect(&model, &GalleryModel::willChange, this, collect);

    for (int open = 1; open <= 2; ++open) {
        QVERIFY(browse::openAndWait(model, folder));
        QVERIFY(browse::photoShown(model));
        // The signal handler sees the state before each change, so the last toast has to be
        // collected here by hand.
        collect();
        QCOMPARE(model.browsing().folder(), folder);
        QCOMPARE(model.browsing().images(), listed);
        // One toast for each open: one id after the first pass and two after the second, or none
        // when every name can be read.
        QCOMPARE(told.size(), message.isEmpty() ? 0 : open);
    }
    if (!message.isEmpty())
        QCOMPARE(model.view().toast()->systemImage, QString("exclamationmark.triangle"));
}

MORVANE_TEST_MAIN(TestModelOpen)
#include "test_model_open.moc"
