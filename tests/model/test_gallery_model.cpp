/*
 * Exercises a GalleryModel from the outside: the values it starts with, what it reads from stored
 * settings, and how a change in one of its parts reaches the others. Except for the project-name
 * test, the tests build their own model, and any stored value is written before that model is
 * constructed. The settings store is shared by the whole run, so init empties it before a test or
 * table row begins. The later tests count signals with spies, which makes the order and number of
 * setter calls part of what they check.
 */
#include "core/motion.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/sidebar_live.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The same store the model under test reads from, so writing here before a model is built decides
// its start values.
Settings& settings() {
    return Settings::current();
}

// Gives the percent-encoded form, so a path ending in "first clip.mp4" ends in "first%20clip.mp4".
// The saved-projects test stores its paths this way and expects plain paths back.
QString fileURL(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// The start value of a property read from the user defaults, as text for one table.
QVariant startValue(GalleryModel& model, const QString& key) {
    // Keys are matched by name and anything unknown falls through to the grid size at the end. A
    // table row with a new key therefore needs its own branch, or it is compared with the wrong
    // property.
    if (key == "showFilmstrip")
        return model.view().showFilmstrip();
    if (key == "showFilmstripInVideo")
        return model.view().showFilmstripInVideo();
    // The mode is turned into its name so that a table row can hold the expected value as plain
    // text.
    if (key == "viewMode")
        return viewModeName(model.view().viewMode());
    return model.view().gridSize();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot it is named after, which then runs once per row.
class TestGalleryModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startState();
    void startValuesFromDefaults_data();
    void startValuesFromDefaults();
    void recentListsKeepFoldersThatExist_data();
    void recentListsKeepFoldersThatExist();
    void recentListsOfAnotherKindAreEmpty_data();
    void recentListsOfAnotherKindAreEmpty();
    void savedProjectsAreCleanedAndNamed();
    void nextProjectName_data();
    void nextProjectName();
    void noticeGoesOutBeforeEveryStore();
    void browsingListFollowsItsInputs();
    void isZoomedNotifiesOnlyWhenItFlips();
    void toggleFilmstripFlipsTheShownFlag_data();
    void toggleFilmstripFlipsTheShownFlag();
    void sidebarLiveIsMadeOnceAndRefreshesPerBurst();

private:
    // Lives as long as the test object, so files written by one test are still there for the next.
    // The tests that use it keep apart by working in subfolders of their own.
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and again before each table row. Without it the
// false stored by one row would still be there for a later row that expects an absent key.
void TestGalleryModel::init() {
    for (const QString& key : settings().storedKeys())
        settings().remove(key);
}

// With the store emptied by init, everything checked here is a built-in default and not a
// remembered value.
void TestGalleryModel::startState() {
    GalleryModel model;
    QVERIFY(!model.browsing().folder());
    QVERIFY(model.browsing().images().isEmpty());
    QVERIFY(model.browsing().imageSet().isEmpty());
    QVERIFY(model.browsing().visibleImages().isEmpty());
    QVERIFY(!model.browsing().currentURL());
    QVERIFY(model.likes().selectedNames().isEmpty());
    QVERIFY(!model.browsing().photo());
    QVERIFY(!model.browsing().isScanning());
    QVERIFY(!model.browsing().isLoadingImage());
    QVERIFY(!model.changes().isSaving());
    QVERIFY(!model.likes().isUndoingAll());
    QVERIFY(!model.browsing().imageFailed());
    QVERIFY(!model.browsing().onlySelected());
    QCOMPARE(model.view().canvas().zoom(), 1.0);
    QCOMPARE(model.view().canvas().pan(), QSizeF(0, 0));
    // A zoom of exactly 1.0 counts as not zoomed; the zoom test below relies on the same limit.
    QVERIFY(!model.view().isZoomed());
    QVERIFY(model.browsing().placeholder().isNull());
    QCOMPARE(model.likes().likePulse(), 0);
    QVERIFY(!model.view().isFullScreen());
    QCOMPARE(model.view().canvasSize(), QSizeF(0, 0));
    QCOMPARE(model.view().canvasFrame(), QRectF());
    QVERIFY(!model.view().toast());
    QVERIFY(!model.view().errorMessage());
    QVERIFY(!model.view().showingHelp());
    QVERIFY(!model.view().showingInspector());
    QVERIFY(model.view().showFilmstrip());
    QVERIFY(!model.view().showFilmstripInVideo());
    QVERIFY(!model.editing().video());
    QVERIFY(model.editing().clipRecords().isEmpty());
    QVERIFY(!model.editing().selectedClipID());
    QVERIFY(model.browsing().recentFolders().isEmpty());
    QVERIFY(model.changes().undoStack().isEmpty());
    QVERIFY(model.changes().redoStack().isEmpty());
    QVERIFY(!model.view().window());
    QVERIFY(!model.view().dialogs());
    QVERIFY(!model.view().sidebarFocused());
    QVERIFY(model.browsing().backHistory().isEmpty());
    QVERIFY(model.browsing().forwardHistory().isEmpty());
    QVERIFY(!model.projects().projectPage());
    QVERIFY(!model.files().groupPrompt());
    QCOMPARE(model.changes().trashedCount(), 0);
    QVERIFY(model.browsing().selection().isEmpty());
    QCOMPARE(model.view().viewMode(), ViewMode::single);
    QCOMPARE(model.view().gridSize(), 160.0);
    QCOMPARE(model.view().gridColumns(), 1);
    QCOMPARE(model.editing().timelineZoom(), 1.0);
    QVERIFY(!model.editing().timelineZoomRequest());
    QVERIFY(model.projects().projects().isEmpty());
    QCOMPARE(model.files().treeChanges(), 0);
    QVERIFY(!model.files().renameState().url());
    QVERIFY(!model.files().renameState().inSidebar());
    QVERIFY(!model.files().renameState().row());
    QVERIFY(!model.files().renameState().project());
    QVERIFY(!model.view().sidebarSelectedFile());
    QVERIFY(!model.view().sidebarSelectedRow());
    QVERIFY(!model.view().sidebarSelectedProject());
    QVERIFY(!model.files().lastRename());
    QVERIFY(!model.editing().previewingAudio());
    QVERIFY(!model.editing().isEditingVideo());
    QCOMPARE(model.editing().playbackSpeed(), 1.0f);
    QVERIFY(model.likes().recentDestinations().isEmpty());
    QVERIFY(!model.likes().destination());
    // Start values are never written back.
    QCOMPARE(settings().storedKeys(), QStringList());
}

// Covers a key that is absent, one stored in its own type, one stored as text, and one whose
// content cannot be used. Unusable content gives the same result as an absent key.
void TestGalleryModel::startValuesFromDefaults_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    // A default-constructed QVariant is invalid, which the test takes as the sign to store nothing
    // at all.
    const QVariant absent;
    QTest::newRow("filmstrip absent") << "showFilmstrip" << absent << QVariant(true);
    QTest::newRow("filmstrip false") << "showFilmstrip" << QVariant(false) << QVariant(false);
    QTest::newRow("filmstrip false as text")
        << "showFilmstrip" << QVariant("false") << QVariant(false);
    // Unreadable text gives the default and not a fixed false: "maybe" yields true here but false
    // for showFilmstripInVideo, whose default is the opposite.
    QTest::newRow("filmstrip other text") << "showFilmstrip" << QVariant("maybe") << QVariant(true);
    QTest::newRow("video filmstrip absent") << "showFilmstripInVideo" << absent << QVariant(false);
    QTest::newRow("video filmstrip true")
        << "showFilmstripInVideo" << QVariant(true) << QVariant(true);
    QTest::newRow("video filmstrip other text")
        << "showFilmstripInVideo" << QVariant("maybe") << QVariant(false);
    QTest::newRow("view mode grid") << "viewMode" << QVariant("grid") << QVariant("grid");
    // Mode names are matched with their case, so "Grid" is unknown and falls back to single.
    QTest::newRow("view mode Grid") << "viewMode" << QVariant("Grid") << QVariant("single");
    QTest::newRow("view mode single") << "viewMode" << QVariant("single") << QVariant("single");
    QTest::newRow("view mode absent") << "viewMode" << absent << QVariant("single");
    QTest::newRow("grid size absent") << "gridSize" << absent << QVariant(160.0);
    // A number is taken as it stands: 500 stays 500 at the start, with no limit applied.
    QTest::newRow("grid size unclamped") << "gridSize" << QVariant(500) << QVariant(500.0);
    QTest::newRow("grid size small") << "gridSize" << QVariant(45.5) << QVariant(45.5);
    QTest::newRow("grid size text") << "gridSize" << QVariant("large") << QVariant(160.0);
    // Qt parses the text "inf" as a valid double, so a successful conversion is not enough; the
    // value must be finite too, or the default 160 is used.
    QTest::newRow("grid size not finite") << "gridSize" << QVariant("inf") << QVariant(160.0);
}

void TestGalleryModel::startValuesFromDefaults() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    if (stored.isValid())
        settings().setValue(key, stored);
    // Has to come after the store is filled, because the test is about what a new model picks up.
    GalleryModel model;
    QCOMPARE(startValue(model, key), expected);
    // Building the model must neither write a default for an absent key nor remove a value it
    // could not use.
    QCOMPARE(settings().contains(key), stored.isValid());
}

void TestGalleryModel::recentListsKeepFoldersThatExist_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("folders") << "recentFolders";
    QTest::newRow("destinations") << "recentDestinations";
}

// Stores four paths, of which one no longer exists, and expects the other three back in their
// stored order. The same rule is checked for both lists, with the key choosing which one to read.
void TestGalleryModel::recentListsKeepFoldersThatExist() {
    QFETCH(QString, key);
    const QString root = m_dir.filePath(key);
    const QString first = root + "/first", gone = root + "/gone", last = root + "/last";
    const QString file = root + "/now a file.jpg";
    for (const QString& folder : {first, gone, last})
        fixtures::makeFolder(folder);
    fixtures::writeFile(file);
    // The last entry carries a trailing slash that the expected list lacks, so paths are tidied
    // while they are read.
    const QJsonArray stored{first, gone, file, last + "/"};
    settings().setJson(key, stored);
    QVERIFY(QDir(gone).removeRecursively());

    GalleryModel model;
    const QStringList kept = key == "recentFolders" ? model.browsing().recentFolders()
                                                    : model.likes().recentDestinations();
    // Existence alone decides: the path that is a plain file stays in the list, and only the
    // removed folder drops out.
    QCOMPARE(kept, QStringList({first, file, last}));
    // The tidying happens in memory. The stored list still holds the missing folder and the
    // trailing slash.
    QCOMPARE(settings().json(key), QJsonValue(stored));
}

// A list is accepted as a whole or not at all: one number among the texts empties it, even though
// the other entry is a usable path.
void TestGalleryModel::recentListsOfAnotherKindAreEmpty_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    for (const char* key : {"recentFolders", "recentDestinations"}) {
        // The path must exist. Otherwise the list could come out empty because the folder is
        // missing, and the test would pass without checking the kind of the value.
        const QString existing = QDir::tempPath();
        QTest::addRow("%s: a number among texts", key)
            << key << QVariant(QString(R"(["%1", 3])").arg(existing));
        QTest::addRow("%s: an object", key)
            << key << QVariant(QString(R"({"a": "%1"})").arg(existing));
        QTest::addRow("%s: plain text", key) << key << QVariant(existing);
    }
}

void TestGalleryModel::recentListsOfAnotherKindAreEmpty() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    // Stored as text and not through setJson, so that the last row can hold something that is not
    // JSON.
    settings().setValue(key, stored);
    GalleryModel model;
    QVERIFY(model.browsing().recentFolders().isEmpty());
    QVERIFY(model.likes().recentDestinations().isEmpty());
}

// Loads five stored projects and expects four. The one whose video is missing is dropped, a
// missing media file is only taken out of its project's list, and unknown fields such as "extra"
// do no harm.
void TestGalleryModel::savedProjectsAreCleanedAndNamed() {
    const QString root = m_dir.filePath("projects");
    const QString first = root + "/first clip.mp4", kept = root + "/kept.jpg";
    const QString named = root + "/named.mov", later = root + "/later.mp4";
    const QString empty = root + "/empty.mp4";
    // The two "gone" paths used below are left out here, so they never exist on disk.
    for (const QString& file : {first, kept, named, later, empty})
        fixtures::writeFile(file);
    const QJsonArray stored{
        QJsonObject{{"video", fileURL(first)},
                    {"media", QJsonArray{fileURL(kept), fileURL(root + "/gone.jpg")}}},
        QJsonObject{{"video", fileURL(root + "/gone.mp4")}, {"media", QJsonArray{}}},
        QJsonObject{{"video", fileURL(named)}, {"media", QJsonArray{}}, {"name", "Project 3"}},
        QJsonObject{{"video", fileURL(later)}, {"media", QJsonArray{}}, {"extra", 1}},
        QJsonObject{{"video", fileURL(empty)}, {"media", QJsonArray{}}, {"name", ""}},
    };
    settings().setJson("projects", stored);

    GalleryModel model;
    // Numbering looks at the names of all projects before giving one out. "Project 3" stands after
    // the first unnamed entry, yet that entry becomes 4, and the next unnamed one becomes 5
    // because 4 is now taken. An empty name counts as a name and is left empty.
    const QList<EditProject> expected{
        {first, {kept}, QString("Project 4")},
        {named, {}, QString("Project 3")},
        {later, {}, QString("Project 5")},
        {empty, {}, QString("")},
    };
    QCOMPARE(model.projects().projects(), expected);
    // The names given out while loading are not saved by it; the stored list keeps its unnamed and
    // dropped entries.
    QCOMPARE(settings().json("projects"), QJsonValue(stored));
}

// The usual rule is the highest number in use plus one, so gaps are not filled: 1 and 5 give 6.
// The last rows show what happens when that sum cannot be formed.
void TestGalleryModel::nextProjectName_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << "Project 1";
    QTest::newRow("after three") << QStringList{"Trip", "Project 3"} << "Project 4";
    QTest::newRow("gaps stay") << QStringList{"Project 1", "Project 5"} << "Project 6";
    QTest::newRow("leading zeros") << QStringList{"Project 007"} << "Project 8";
    // None of these counts as numbered: a trailing letter, no number, a second space before the
    // digit, or a lower-case prefix. With no number in use the result is 1.
    QTest::newRow("not numbers") << QStringList{"Project 2b", "Project", "Project ", "Project  4",
                                                "project 9"}
                                 << "Project 1";
    // A sign is accepted as part of the number, so these read as 2 and -7, and the highest plus
    // one is 3.
    QTest::newRow("signed") << QStringList{"Project +2", "Project -7"} << "Project 3";
    QTest::newRow("beyond any integer")
        << QStringList{"Project 99999999999999999999"} << "Project 1";
    // Merely ignoring the huge number would give 6, one more than 5. The expected 2 is the lowest
    // number not in use, which also explains the 1 in the row before.
    QTest::newRow("beyond any integer, with others")
        << QStringList{"Project 1", "Project 5", "Project 99999999999999999999"} << "Project 2";
    // This is the largest signed 64-bit value, so adding one would overflow. The lowest free
    // number is used instead: 1 is taken, which leaves 2.
    QTest::newRow("largest integer")
        << QStringList{"Project 9223372036854775807", "Project 1"} << "Project 2";
}

void TestGalleryModel::nextProjectName() {
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    // The list starts with a project that has no name, so every row also checks that a missing
    // name is passed over.
    QList<EditProject> projects{{"/v/unnamed.mp4", {}, std::nullopt}};
    for (const QString& name : names)
        projects.append({"/v/" + name + ".mp4", {}, name});
    QCOMPARE(Projects::nextProjectName(projects), expected);
}

// Records the folder as it reads while willChange is being sent. The old value in the first entry
// proves that the notice precedes the store.
void TestGalleryModel::noticeGoesOutBeforeEveryStore() {
    GalleryModel model;
    QList<std::optional<QString>> seen;
    // Sender and receiver share a thread, so the lambda runs inside the setter, before the setter
    // goes on.
    connect(&model, &GalleryModel::willChange, this,
            [&] { seen.append(model.browsing().folder()); });
    QSignalSpy current(&model, &GalleryModel::currentURLChanged);
    model.browsing().setFolder(QString("/a"));
    model.browsing().setFolder(QString("/a"));
    model.browsing().setOnlySelected(false);
    model.browsing().setCurrentURL(QString("/a/b.jpg"));
    // One entry per setter call. The first still sees no folder; the second call stores the same
    // folder and the third an unchanged flag, yet both send a notice.
    QCOMPARE(seen, (QList<std::optional<QString>>{std::nullopt, "/a", "/a", "/a"}));
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.at(0).at(0).value<std::optional<QString>>(), QString("/a/b.jpg"));
    // Plain properties are stored without a notice.
    model.view().setCanvasSize(QSizeF(800, 600));
    model.view().setGridColumns(4);
    QCOMPARE(seen.size(), 4);
}

// The visible list and the liked count depend on the images, the liked names and the filter. The
// test changes one of them at a time and reads the results straight after, with no refresh call in
// between.
void TestGalleryModel::browsingListFollowsItsInputs() {
    GalleryModel model;
    const QString a = "/f/a.jpg", b = "/f/b.mov", c = "/f/c.png";
    model.browsing().setImages({a, b, c});
    // Likes are held as bare file names, not paths. "elsewhere.jpg" matches no image here, so the
    // count below is 1 and not 2.
    model.likes().setSelectedNames({"b.mov", "elsewhere.jpg"});
    QCOMPARE(model.browsing().visibleImages(), QStringList({a, b, c}));
    QCOMPARE(model.browsing().selectedCount(), 1);
    model.browsing().setOnlySelected(true);
    QCOMPARE(model.browsing().visibleImages(), QStringList({b}));
    QCOMPARE(model.browsing().selectedCount(), 1);
    model.likes().setSelectedNames({"a.jpg", "b.mov"});
    QCOMPARE(model.browsing().visibleImages(), QStringList({a, b}));
    model.browsing().setImages({c, a});
    // b.mov is still liked but no longer among the images, so only a.jpg is left. The order of the
    // visible list follows the images, as the {c, a} below shows.
    QCOMPARE(model.browsing().visibleImages(), QStringList({a}));
    QCOMPARE(model.browsing().imageSet(), QSet<QString>({a, c}));
    model.browsing().setOnlySelected(false);
    QCOMPARE(model.browsing().visibleImages(), QStringList({c, a}));
    QCOMPARE(model.browsing().selectedCount(), 1);
}

// The model only announces the moment the zoomed state changes, while its canvas announces each
// step. Listeners of the model are thus spared the stream of notices that zooming and panning
// produce.
void TestGalleryModel::isZoomedNotifiesOnlyWhenItFlips() {
    GalleryModel model;
    QSignalSpy modelNotices(&model, &GalleryModel::willChange);
    QSignalSpy canvasNotices(&model.view().canvas(), &CanvasTransform::willChange);
    model.view().setZoom(1.0);
    QVERIFY(!model.view().isZoomed());
    QCOMPARE(modelNotices.size(), 0);
    model.view().setZoom(1.01);
    QVERIFY(model.view().isZoomed());
    QCOMPARE(modelNotices.size(), 1);
    model.view().setZoom(2.0);
    model.view().setZoom(2.0);
    QCOMPARE(modelNotices.size(), 1);
    model.view().setPan(QSizeF(30, -12));
    QVERIFY(model.view().isZoomed());
    QCOMPARE(modelNotices.size(), 1);
    QCOMPARE(model.view().canvas().pan(), QSizeF(30, -12));
    // Zoomed means above 1.0, not different from it, so shrinking to 0.5 ends the state and causes
    // the second notice.
    model.view().setZoom(0.5);
    QVERIFY(!model.view().isZoomed());
    QCOMPARE(modelNotices.size(), 2);
    QCOMPARE(model.view().zoom(), 0.5);
    // The canvas itself publishes every step.
    QCOMPARE(canvasNotices.size(), 6);
}

void TestGalleryModel::toggleFilmstripFlipsTheShownFlag_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("key");
    QTest::newRow("nothing shown") << QString() << "showFilmstrip";
    QTest::newRow("photo") << "/f/a.jpg"
                           << "showFilmstrip";
    // The upper-case extension checks that a video is recognised whatever the case of its suffix.
    QTest::newRow("video") << "/f/a.MP4"
                           << "showFilmstripInVideo";
}

void TestGalleryModel::toggleFilmstripFlipsTheShownFlag() {
    QFETCH(QString, current);
    QFETCH(QString, key);
    GalleryModel model;
    if (!current.isEmpty())
        model.browsing().setCurrentURL(current);
    // With default settings this is true for a photo or no item and false for a video, so the rows
    // cover switching off as well as on.
    const bool before = model.view().filmstripVisible();
    QSignalSpy written(&settings(), &Settings::changed);
    std::optional<Animation> animation;
    // The animation is read during the notice, because it is the one in force while the change is
    // made that matters.
    connect(&model, &GalleryModel::willChange, this, [&] { animation = Motion::current(); });

    model.view().toggleFilmstrip();
    QCOMPARE(model.view().filmstripVisible(), !before);
    QVERIFY(animation == Motion::resolved(Motion::snappy()));
    // Exactly one key is written, the one for the kind of item shown. The flag for the other kind
    // is left alone.
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).toString(), key);
    QCOMPARE(settings().boolean(key), !before);

    // An unchanged value is written as well.
    const bool photoFlag = model.view().showFilmstrip();
    model.view().setShowFilmstrip(photoFlag);
    QCOMPARE(written.size(), 2);
    QCOMPARE(settings().boolean("showFilmstrip"), photoFlag);
}

// Checks that the sidebar object is made on first use, and that several changes in a row lead to
// one notice.
void TestGalleryModel::sidebarLiveIsMadeOnceAndRefreshesPerBurst() {
    GalleryModel model;
    QVERIFY(!model.findChild<SidebarLive*>());
    model.browsing().setImages({"/f/a.jpg", "/f/b.jpg"});
    model.likes().setSelectedNames({"a.jpg"});
    SidebarLive& live = model.sidebarLive();
    QCOMPARE(&model.sidebarLive(), &live);
    // With no destination chosen the name shown is "Liked".
    QCOMPARE(live.state(), (SidebarLive::State{"Liked", 1, std::nullopt}));

    QSignalSpy published(&live, &SidebarLive::willChange);
    model.editing().setPreviewingAudio(QString("/m/song.mp3"));
    model.likes().setSelectedNames({"a.jpg", "b.jpg"});
    model.browsing().setFolder(QString("/f"));
    model.likes().setDestination(QString("/d/Best"));
    // The four changes above ran without returning to the event loop, so nothing may have been
    // published yet. The next line runs the loop until the single combined notice arrives.
    QCOMPARE(published.size(), 0);
    QTRY_COMPARE(published.size(), 1);
    // The name is now the last part of the destination path: "/d/Best" shows as "Best".
    QCOMPARE(live.state(), (SidebarLive::State{"Best", 2, QString("/m/song.mp3")}));

    // A burst that ends where it began publishes nothing.
    model.editing().setPreviewingAudio(std::nullopt);
    model.editing().setPreviewingAudio(QString("/m/song.mp3"));
    // An absent signal cannot be waited for, so two rounds of the event loop give pending work the
    // chance to run before the count is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(published.size(), 1);
}

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file; without it the meta-object code would be missing at link time.
MORVANE_TEST_MAIN(TestGalleryModel)
#include "test_gallery_model.moc"
