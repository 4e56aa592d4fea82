// Projects: reading and writing the stored list (what can't be shown is kept), names, and the
// operations on projects with the open video, its edit and the music preview.
#include "browse_fixtures.h"
#include "fake_open_video.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Looked up on each call, so the helper follows the settings object that Settings::install() has
// put in force.
Settings& settings() {
    return Settings::current();
}

// Fully percent-encoded, as the tests compare whole stored entries and the text must match the
// saved one character by character.
QString fileURL(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// A URL of the path that climbs above the root first.
QString climbing(const QString& path) {
    return "file:///p/../.." + path;
}

// The value of the key as the settings file holds it.
QByteArray iniLine(const QString& file, const QByteArray& key) {
    // Reads the bytes of the file and not a Settings object, so that the marks of the value's type
    // are compared too. Call sync() on the settings first, or the file may still hold the earlier
    // state.
    for (const QByteArray& line : fixtures::readFile(file).split('\n')) {
        // The "=" belongs to the match: without it "projects" would also find the line of
        // "projects.unreadable".
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    // A key that is missing gives the same empty result as a key with an empty value.
    return {};
}

// One entry of the stored list. The default name is a null value, so no "name" key is written at
// all; an entry with a name of the wrong type has to be built by hand, since this helper would
// drop it.
QJsonObject stored(const QString& video, const QJsonArray& media, const QJsonValue& name = {}) {
    QJsonObject object{{"video", video}, {"media", media}};
    if (name.isString())
        object.insert("name", name);
    return object;
}

// How many times the stored list was written.
struct Saves {
    // The spy listens to the settings object in force when Saves is made and counts from then on.
    // Where a test makes it decides which writes count: after the setup to leave the setup's saves
    // out, before it to include them.
    QSignalSpy spy{&settings(), &Settings::changed};
    int count() const {
        // The signal's first argument is the changed key, so saves of other keys,
        // "projects.unreadable" among them, are not counted.
        return int(std::count_if(spy.cbegin(), spy.cend(), [](const QList<QVariant>& args) {
            return args.first().toString() == "projects";
        }));
    }
};

// A player that only remembers what it was asked.
class FakePreview final : public MusicPreview {
public:
    // Each play in order, so a restart of the same file would show as a second entry.
    QStringList played;
    int stops = 0;
    void play(const QString& path) override { played.append(path); }
    void stop() override { ++stops; }
    void end() { emit ended(); }
};

// A folder of a video and its media, listed in a model with a fake video layer and preview.
struct Shelf {
    // The folder comes first because the paths below are made from it while the members are
    // initialised. The model comes last, so it is destroyed first, while the video layer, the
    // preview pointer and the files it may still use exist.
    QTemporaryDir dir;
    QString video = dir.filePath("trip.mp4"), other = dir.filePath("other.mov");
    QString a = dir.filePath("a.jpg"), b = dir.filePath("b.mp4"), c = dir.filePath("c.png");
    QString d = dir.filePath("d.jpg"), song = dir.filePath("song.mp3");
    FakeVideoLayer videos;
    // Does not own the preview: the maker gives that to the model and keeps this pointer to look
    // at. It is null until the model asks for a preview.
    FakePreview* preview = nullptr;
    GalleryModel model;

    Shelf() {
        // The files have to exist, since a stored project or media entry whose file is missing is
        // hidden.
        for (const QString& file : {video, other, a, b, c, d, song})
            fixtures::writeFile(file);
        // Both makers are in place before the folder is listed, so whatever the model opens or
        // plays later goes to the fakes.
        model.editing().setVideoMaker(videos.maker());
        model.editing().setPreviewMaker([this] {
            auto made = std::make_unique<FakePreview>();
            preview = made.get();
            return made;
        });
        model.browsing().setFolder(dir.path());
        // Photos c and d, the video b and the song are on disk but not in the listing, so tests
        // can add media that the gallery does not show.
        model.browsing().setImages({video, other, a});
    }
    Projects& projects() { return model.projects(); }
    const EditProject& project(int index = 0) { return projects().projects().at(index); }
};

} // namespace

class TestProjects : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. They share one settings store, so a list left by
    // one would otherwise be read by the next.
    void init() { browse::clearSettings(); }
    void missingFilesStayStoredUntilTheyAreBack();
    void hiddenEntriesKeepTheirPlace();
    void aHiddenProjectComesBackWhenAnOperationMeetsIt();
    void closingForgetsHiddenMedia();
    void badEntriesAreHiddenAlone();
    void unreadableValueIsSetAside_data();
    void unreadableValueIsSetAside();
    void nothingIsWrittenBeforeTheFirstChange();
    void namesCountStoredProjects();
    void projectsSurviveARestart();
    void placeInProject_data();
    void placeInProject();
    void addWithoutTarget_data();
    void addWithoutTarget();
    void addKeepsOnlyNewMediaOnce();
    void newProjectNamesItsVideo();
    void renameTrimsAndKeepsBlankOut();
    void closingResetsTheOpenEdit();
    void removingStopsItsPreview();
    void importSaysWhatWasAdded_data();
    void importSaysWhatWasAdded();
};

// A disk that isn't mounted must not cost its projects: hidden while gone, stored on, and back
// when the files are.
void TestProjects::missingFilesStayStoredUntilTheyAreBack() {
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.mp4"), gone = dir.filePath("gone.mp4");
    const QString photo = dir.filePath("p.jpg"), away = dir.filePath("away.jpg");
    fixtures::writeFile(kept);
    fixtures::writeFile(photo);
    // The first project's video and the second project's first photo have no file yet. They stand
    // before the entries that can be shown, so a list that lost or moved them would differ at the
    // end.
    settings().setJson("projects",
                       QJsonArray{stored(fileURL(gone), {}, "Project 2"),
                                  stored(fileURL(kept), {fileURL(away), fileURL(photo)}, "Trip")});
    {
        // This model lives in its own block, so the one below starts from what was stored and not
        // from anything kept in memory.
        GalleryModel model;
        // The project of the missing video is left out whole, while the other one stays and lacks
        // just its missing photo.
        QCOMPARE(model.projects().projects(),
                 (QList<EditProject>{{kept, {photo}, QString("Trip")}}));
        // The rename forces a save while two entries are hidden. That is the moment they would be
        // lost if the shown list were simply written out.
        model.projects().finishProjectRename(kept, QString("Holiday"));
    }
    fixtures::writeFile(gone);
    fixtures::writeFile(away);
    GalleryModel model;
    // Both are back in their old places, the project before "Trip" and the photo before p.jpg,
    // next to the name changed in between.
    QCOMPARE(model.projects().projects(),
             (QList<EditProject>{{gone, {}, QString("Project 2")},
                                 {kept, {away, photo}, QString("Holiday")}}));
}

// The stored order is the person's: a hidden entry stays after the entry it followed while the
// shown ones are renamed, moved, closed and added.
void TestProjects::hiddenEntriesKeepTheirPlace() {
    // The shelf gives the files and paths here. The model under test is a second one, made after
    // the list is stored, because the shelf's own model was there before it.
    Shelf shelf;
    const QString away = shelf.dir.filePath("away.jpg"), gone = shelf.dir.filePath("gone.mp4");
    const QString renamed = shelf.dir.filePath("a2.jpg");
    settings().setJson(
        "projects",
        QJsonArray{stored(fileURL(shelf.other), {}, "Other"), stored(fileURL(gone), {}, "Gone"),
                   stored(fileURL(shelf.video), {fileURL(shelf.a), fileURL(away), fileURL(shelf.b)},
                          "Trip")});
    GalleryModel model;
    Projects& projects = model.projects();
    // The shown media go from a, b to a2, b, and the hidden photo still follows the renamed one:
    // a2, away, b.
    projects.remapFile(shelf.a, renamed);
    // Position 0 counts shown media. With b moved to the front the stored order is b, a2, away:
    // the hidden photo stays behind a2, the entry it followed.
    projects.placeInProject({shelf.b}, shelf.video, 0);
    // The hidden "Gone" followed this project. With the project closed it has nothing before it
    // and becomes the first entry.
    projects.closeProject(shelf.other);
    // A new project goes to the end. None of the stored names is a numbered one, so it starts at
    // "Project 1".
    projects.startProject(shelf.song);
    QCOMPARE(
        settings().json("projects"),
        QJsonValue(QJsonArray{stored(fileURL(gone), {}, "Gone"),
                              stored(fileURL(shelf.video),
                                     {fileURL(shelf.b), fileURL(renamed), fileURL(away)}, "Trip"),
                              stored(fileURL(shelf.song), {}, "Project 1")}));
}

// A disk that was away at the start and is back: the first operation on its video brings its
// project back where it stood, with its name and media, rather than a new empty one.
void TestProjects::aHiddenProjectComesBackWhenAnOperationMeetsIt() {
    Shelf shelf;
    const QString gone = shelf.dir.filePath("gone.mp4"), away = shelf.dir.filePath("away.jpg");
    const QJsonObject trip = stored(fileURL(gone), {fileURL(shelf.a), fileURL(away)}, "Trip");
    settings().setJson("projects", QJsonArray{trip, stored(fileURL(shelf.video), {}, "Other")});
    GalleryModel model;
    // Only "Other" is shown, as the video of "Trip" has no file when the model reads the list.
    QCOMPARE(model.projects().projects().size(), 1);
    // The file appears after the list was read, so nothing but the next operation can notice that
    // it is back.
    fixtures::writeFile(gone);

    model.projects().addToProject({shelf.song}, gone);
    // The project returns before "Other", where it was stored, with the song added to its old
    // media. The photo away.jpg still has no file and stays hidden.
    QCOMPARE(model.projects().projects(),
             (QList<EditProject>{{gone, {shelf.a, shelf.song}, QString("Trip")},
                                 {shelf.video, {}, QString("Other")}}));
    // Starting a project that exists gives its index, here 0, and makes no second one.
    QCOMPARE(model.projects().startProject(gone), 0);
    // The hidden photo keeps its place after a.jpg, and the song, added last, comes behind it.
    QCOMPARE(
        settings().json("projects"),
        QJsonValue(QJsonArray{
            stored(fileURL(gone), {fileURL(shelf.a), fileURL(away), fileURL(shelf.song)}, "Trip"),
            stored(fileURL(shelf.video), {}, "Other")}));
}

// A new project of a closed project's video starts empty, even of the files that were away.
void TestProjects::closingForgetsHiddenMedia() {
    Shelf shelf;
    const QString away = shelf.dir.filePath("away.jpg");
    settings().setJson("projects",
                       QJsonArray{stored(fileURL(shelf.video), {fileURL(away)}, "Trip")});
    GalleryModel model;
    // The hidden photo must go with the project. If it were kept for the video, the new project
    // below would be stored with away.jpg in it.
    model.projects().closeProject(shelf.video);
    model.projects().startProject(shelf.video);
    // The name starts afresh as well: "Trip" is gone and no numbered name is taken.
    QCOMPARE(settings().json("projects"),
             QJsonValue(QJsonArray{stored(fileURL(shelf.video), {}, "Project 1")}));
}

// A project or a media entry that is not a local file or that climbs above the root is hidden
// like a missing one, in its place; a second project of the same video too. The rest of the list
// is read, its paths cleaned.
void TestProjects::badEntriesAreHiddenAlone() {
    QTemporaryDir dir;
    const QString video = dir.filePath("v.mp4"), photo = dir.filePath("p.jpg");
    fixtures::writeFile(video);
    fixtures::writeFile(photo);
    // Only the second entry can be shown. The others are a web address, an object without media, a
    // plain path instead of a URL, a URL that can't be parsed, a number as the name, a climbing
    // path and a second project of the same video. The photo used as a video does exist, so a
    // missing file is not what hides those two entries.
    const QJsonArray list{
        stored("http://example.com/v.mp4", {}),
        stored(fileURL(video), {"http://example.com/p.jpg", fileURL(photo), "file://[x", 4,
                                climbing(photo), fileURL("/p/.." + photo)}),
        QJsonObject{{"video", fileURL(photo)}},
        stored(video, {}),
        stored("file://[x", {}),
        QJsonObject{{"video", fileURL(photo)}, {"media", QJsonArray{}}, {"name", 2}},
        stored(climbing(video), {}),
        stored(fileURL(video), {}, "Twin"),
    };
    settings().setJson("projects", list);
    GalleryModel model;
    QCOMPARE(model.projects().projects(),
             (QList<EditProject>{{video, {photo, photo}, QString("Project 1")}}));

    // Saves without any change, so the result shows what reading and writing alone do to the list.
    model.projects().saveProjects();
    QJsonArray expected = list;
    // Against the stored list only this entry differs: its last media path is written cleaned, and
    // the name it was given on reading is now stored. The bad entries go back unchanged, the
    // number 4 included.
    expected[1] = stored(fileURL(video),
                         {"http://example.com/p.jpg", fileURL(photo), "file://[x", 4,
                          climbing(photo), fileURL(photo)},
                         "Project 1");
    QCOMPARE(settings().json("projects"), QJsonValue(expected));
}

// Whatever was stored under "projects" that can't be read is set aside as it was, its type too,
// when the first save replaces it.
void TestProjects::unreadableValueIsSetAside_data() {
    QTest::addColumn<QVariant>("value");
    // The text breaks off inside the media list, so the whole value fails to parse and not just
    // one entry.
    QTest::newRow("broken JSON") << QVariant(R"([{"video": "file:///tmp", "media": [})");
    QTest::newRow("a list") << QVariant(QStringList{"a", "b"});
    // Reads like an empty list up to its last byte, which makes it invalid.
    QTest::newRow("bytes") << QVariant(QByteArray("[]\x01"));
    QTest::newRow("another type") << QVariant(QDate(2024, 1, 2));
}

void TestProjects::unreadableValueIsSetAside() {
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.conf");
    {
        // The block ends this writer before the file is read below, so that the value is on disk
        // by then.
        Settings written(file);
        written.setValue("projects", value);
    }
    // The line as first written, with the marks of its type. Both checks below compare with these
    // bytes.
    const QByteArray storedLine = iniLine(file, "projects");
    Settings reread(file);
    // The object replaced here is put back at the end; the tests after this one work on it.
    Settings* previous = Settings::install(&reread);
    {
        // The shelf's model uses the installed settings, so it has to be gone before they are
        // swapped back.
        Shelf shelf;
        QVERIFY(shelf.projects().projects().isEmpty());
        // Written out before the look at the file, which would otherwise miss a change still held
        // in memory. Reading an unreadable list must leave the stored value as it is.
        reread.sync();
        QCOMPARE(iniLine(file, "projects"), storedLine);
        // The first change replaces the value, so this is where the old one has to be set aside.
        shelf.projects().startProject(shelf.video);
        reread.sync();
        QCOMPARE(iniLine(file, "projects.unreadable"), storedLine);
        QCOMPARE(reread.json("projects"),
                 QJsonValue(QJsonArray{stored(fileURL(shelf.video), {}, "Project 1")}));
    }
    Settings::install(previous);
}

void TestProjects::nothingIsWrittenBeforeTheFirstChange() {
    // Made before the shelf, so a write while the model is built or the folder is listed would be
    // counted too.
    Saves saves;
    Shelf shelf;
    shelf.projects().addToProject({shelf.a}, shelf.video);
    // One save makes the project, one adds the photo.
    QCOMPARE(saves.count(), 2);
    // No list was stored at the start, and a missing value is not an unreadable one: nothing is
    // set aside.
    QVERIFY(!settings().contains("projects.unreadable"));
}

// Stored projects without a name are numbered after the named ones, and a hidden project's name
// is taken too.
void TestProjects::namesCountStoredProjects() {
    QTemporaryDir dir;
    const QStringList videos{dir.filePath("1.mp4"), dir.filePath("2.mp4"), dir.filePath("3.mp4")};
    for (const QString& video : videos)
        fixtures::writeFile(video);
    // The numbers 3 and 9 are taken, the 9 by a project whose video does not exist. Numbering goes
    // on after the highest, so the first video gets 10 and the third 11; the free numbers 1 and 2
    // are not filled.
    settings().setJson("projects",
                       QJsonArray{stored(fileURL(videos[0]), {}),
                                  stored(fileURL(videos[1]), {}, "Project 3"),
                                  stored(fileURL(videos[2]), {}),
                                  stored(fileURL(dir.filePath("x.mp4")), {}, "Project 9")});
    GalleryModel model;
    QStringList names;
    for (const EditProject& project : model.projects().projects())
        names.append(*project.name);
    QCOMPARE(names, (QStringList{"Project 10", "Project 3", "Project 11"}));
}

// The projects made in one run are what the next run reads from the settings file.
void TestProjects::projectsSurviveARestart() {
    // Declared outside the block so that its size can still be checked after the shelf is gone.
    QList<EditProject> made;
    {
        Shelf shelf;
        shelf.projects().addToProject({shelf.a, shelf.song}, shelf.video);
        shelf.projects().startProject(shelf.other);
        shelf.projects().finishProjectRename(shelf.other, QString("Other"));
        made = shelf.projects().projects();
        // The second settings object reads the file, so the changes must be written out first.
        settings().sync();
        Settings reread(settings().filePath());
        Settings* previous = Settings::install(&reread);
        // The model is a temporary that ends with this statement, so its list is copied out here.
        const QList<EditProject> read = GalleryModel().projects().projects();
        // Put back before the comparison, because a failed QCOMPARE leaves the function at once.
        Settings::install(previous);
        QCOMPARE(read, made);
    }
    // Two empty lists would be equal too, so this makes sure that there was something to compare.
    QCOMPARE(made.size(), 2);
}

void TestProjects::placeInProject_data() {
    QTest::addColumn<QStringList>("moving");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("expected");
    // The position is a gap in the list as it was before the move. Gap 3 of a, b, c, d lies before
    // d; taking a and b out leaves c, d and moves that gap to 1, which gives c, a, b, d.
    QTest::newRow("two to before the last")
        << QStringList{"a", "b"} << 3 << QStringList{"c", "a", "b", "d"};
    QTest::newRow("last to the front") << QStringList{"d"} << 0 << QStringList{"d", "a", "b", "c"};
    // Gap 1 is the one right behind a. With a taken out it becomes 0, so nothing moves.
    QTest::newRow("where it is") << QStringList{"a"} << 1 << QStringList{"a", "b", "c", "d"};
    QTest::newRow("a new one") << QStringList{"song"} << 1
                               << QStringList{"a", "song", "b", "c", "d"};
    // A position past the end means the end, and the repeated path goes in once.
    QTest::newRow("given twice") << QStringList{"song", "song"} << 9
                                 << QStringList{"a", "b", "c", "d", "song"};
    // A project's video can't be part of its own media, so the list stays as it is.
    QTest::newRow("the project's own video")
        << QStringList{"video"} << 0 << QStringList{"a", "b", "c", "d"};
}

void TestProjects::placeInProject() {
    QFETCH(QStringList, moving);
    QFETCH(int, position);
    QFETCH(QStringList, expected);
    Shelf shelf;
    // The folder's path is known only when the shelf is made, so the rows use short names that are
    // turned into paths here.
    const QHash<QString, QString> files{{"a", shelf.a},       {"b", shelf.b},
                                        {"c", shelf.c},       {"d", shelf.d},
                                        {"song", shelf.song}, {"video", shelf.video}};
    // Adding to a video without a project makes the project, so no separate start is needed.
    shelf.projects().addToProject({shelf.a, shelf.b, shelf.c, shelf.d}, shelf.video);
    const auto pathsOf = [&](const QStringList& names) {
        QStringList list;
        for (const QString& name : names)
            list.append(files.value(name));
        return list;
    };
    // Made after the setup, whose own saves must not count.
    Saves saves;
    shelf.projects().placeInProject(pathsOf(moving), shelf.video, position);
    QCOMPARE(shelf.project().media, pathsOf(expected));
    // A save is due only when the order changed. The rows "where it is" and "the project's own
    // video" expect 0, the other four expect 1.
    QCOMPARE(saves.count(), shelf.project().media == pathsOf({"a", "b", "c", "d"}) ? 0 : 1);
}

void TestProjects::addWithoutTarget_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("projects");
    // The photo and the song stand right after trip.mp4 and still don't go into its project.
    QTest::newRow("one per video") << QStringList{"trip.mp4", "a.jpg", "song.mp3", "other.mov"}
                                   << QStringList{"trip.mp4", "other.mov"};
    QTest::newRow("photos and music alone") << QStringList{"a.jpg", "song.mp3"} << QStringList{};
}

// With no project given and no video open, only videos become projects, with nothing in them.
void TestProjects::addWithoutTarget() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, projects);
    Shelf shelf;
    QStringList files;
    for (const QString& name : names)
        files.append(shelf.dir.filePath(name));
    // Neither a video nor a project is given, and the shelf has nothing open that could stand in
    // for them.
    shelf.projects().addToProject(files);
    QStringList made;
    for (const EditProject& project : shelf.projects().projects()) {
        made.append(paths::lastComponent(project.video));
        QVERIFY(project.media.isEmpty());
    }
    QCOMPARE(made, projects);
}

// Into the open video's project, made on the way: the video itself, a folder, a text file, a
// relative path and a file already there or given twice join once at most.
void TestProjects::addKeepsOnlyNewMediaOnce() {
    Shelf shelf;
    // The open video is the target when none is given, so the calls below name no video.
    shelf.model.browsing().show(shelf.video);
    const QString text = shelf.dir.filePath("notes.txt");
    fixtures::writeFile(text);
    Saves saves;
    // Of seven paths two join. "b.mp4" is refused as a relative path although the folder has such
    // a file, and "/./song.mp3" is cleaned to the song's path, which makes the last entry a
    // repeat.
    shelf.projects().addToProject({shelf.a, shelf.video, shelf.dir.path(), text, "b.mp4",
                                   shelf.dir.path() + "/./song.mp3", shelf.song});
    QCOMPARE(shelf.project().video, shelf.video);
    QCOMPARE(shelf.project().media, (QStringList{shelf.a, shelf.song}));
    QCOMPARE(shelf.projects().projectAudio(), QStringList{shelf.song});
    // One save makes the project and one adds both files together, not one for each file.
    QCOMPARE(saves.count(), 2);

    // Both are there already, so the list does not change and is not written again.
    shelf.projects().addToProject({shelf.song, shelf.a});
    QCOMPARE(saves.count(), 2);
}

void TestProjects::newProjectNamesItsVideo() {
    Shelf shelf;
    // Without a video among the files there is nothing to make a project of: no project and no
    // message.
    shelf.projects().newProject({shelf.a, shelf.song});
    QVERIFY(shelf.projects().projects().isEmpty());
    QVERIFY(!shelf.model.view().toast());

    shelf.projects().startProject(shelf.video);
    // The first video given names the project, wherever it stands in the list, and the rest become
    // its media, the second video included. That video has a project already, so the files join it
    // and the count stays at 1.
    shelf.projects().newProject({shelf.a, shelf.video, shelf.other});
    QCOMPARE(shelf.projects().projects().size(), 1);
    QCOMPARE(shelf.project().media, (QStringList{shelf.a, shelf.other}));
    QCOMPARE(shelf.model.view().toast()->message, QString("New project “Project 1”"));
    QCOMPARE(shelf.model.view().toast()->systemImage, QString("folder.badge.plus"));
}

void TestProjects::renameTrimsAndKeepsBlankOut() {
    Shelf shelf;
    shelf.projects().startProject(shelf.video);
    shelf.projects().requestProjectRename(shelf.video);
    QCOMPARE(shelf.model.files().renamingProject(), shelf.video);
    // No name at all means the renaming was given up: it ends, and the project keeps its name.
    shelf.projects().finishProjectRename(shelf.video, std::nullopt);
    QVERIFY(!shelf.model.files().renamingProject());
    // A name of nothing but white space is empty once trimmed and must not replace the old one.
    shelf.projects().finishProjectRename(shelf.video, QString(" \n "));
    QCOMPARE(shelf.project().name, QString("Project 1"));
    // Trimmed at both ends, the line break too, while the space between the words stays.
    shelf.projects().finishProjectRename(shelf.video, QString("  Summer trip\n"));
    QCOMPARE(shelf.project().name, QString("Summer trip"));
    QCOMPARE(shelf.project().title(), QString("Summer trip"));
}

// Closing the open video's project takes its edit and that edit's steps along, and stops the
// preview of its music; the history of anything else stays.
void TestProjects::closingResetsTheOpenEdit() {
    Shelf shelf;
    shelf.model.browsing().show(shelf.video);
    // The fake that show() had made for this video. It is kept to see what edit the player itself
    // is left with.
    FakeOpenVideo& open = *shelf.videos.made.last();
    shelf.projects().addToProject({shelf.song});
    shelf.projects().setProjectPage(ProjectPage{shelf.video, ProjectShelf::music});
    const EditState cut{{Segment{std::nullopt, TimeRange{0, 4}}}};
    // Two steps and one undo leave a step of this video on the undo stack and one on the redo
    // stack, so closing has both to clear.
    shelf.model.editing().commitEdit(cut, "Trim");
    shelf.model.editing().commitEdit(EditState{{Segment{std::nullopt, TimeRange{1, 4}}}}, "Trim");
    shelf.model.changes().undo();
    // Two changes that must survive: a like, and an edit of another video. The second is of the
    // same kind as the trims, so it shows that steps are told apart by their file and not by their
    // kind alone.
    const Change like{Change::Like{}, shelf.dir.path(), shelf.a, std::nullopt};
    const Change elsewhere{Change::Sequence{cut, cut, "Split"}, shelf.dir.path(), shelf.other,
                           std::nullopt};
    // The stack now holds the first trim, the like and the split. Closing should take the first of
    // these three and leave the others in order.
    shelf.model.changes().setUndoStack(shelf.model.changes().undoStack() +
                                       QList<Change>{like, elsewhere});
    shelf.model.editing().togglePreview(shelf.song);

    shelf.projects().closeProject(shelf.video);
    QVERIFY(shelf.projects().projects().isEmpty());
    QVERIFY(!shelf.projects().projectPage());
    // One segment over the whole range from 0 to 10 is the uncut state; the trim still in force
    // before the closing reached only to 4.
    QCOMPARE(open.edit().segments.size(), 1);
    QCOMPARE(open.edit().segments.first().source, (TimeRange{0, 10}));
    QVERIFY(!shelf.model.editing().sequence(shelf.video));
    QCOMPARE(shelf.model.changes().undoStack().size(), 2);
    QCOMPARE(shelf.model.changes().undoStack().first().id, like.id);
    // The undone trim was the one step here. Redone later, it would bring back the edit of a
    // closed project.
    QVERIFY(shelf.model.changes().redoStack().isEmpty());
    QVERIFY(!shelf.model.editing().previewingAudio());
    // The last project leaves an empty list in the settings, not a missing key.
    QCOMPARE(settings().json("projects"), QJsonValue(QJsonArray{}));
}

void TestProjects::removingStopsItsPreview() {
    Shelf shelf;
    shelf.projects().addToProject({shelf.song, shelf.a}, shelf.video);
    shelf.model.editing().togglePreview(shelf.song);
    // Another file of the same project goes, so the song must play on.
    shelf.projects().removeFromProject(shelf.a, shelf.video);
    QCOMPARE(shelf.model.editing().previewingAudio(), shelf.song);
    // The page's project is the one meant when none is given.
    shelf.projects().setProjectPage(ProjectPage{shelf.video, ProjectShelf::music});
    shelf.projects().removeFromProject(shelf.song);
    QVERIFY(shelf.project().media.isEmpty());
    QVERIFY(!shelf.model.editing().previewingAudio());
    // The song was started once; neither removal started it again.
    QCOMPARE(shelf.preview->played, QStringList{shelf.song});
}

// The message counts what was added, else says why nothing was; the music shelf takes sound
// only. Each row starts from the project of trip.mp4 holding song.mp3.
void TestProjects::importSaysWhatWasAdded_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("intoTrip");
    // A ProjectShelf as a number, or -1 for no shelf; the test turns it back.
    QTest::addColumn<int>("shelf");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("projects");
    const int none = -1, visuals = int(ProjectShelf::visuals), music = int(ProjectShelf::music);
    // The repeated tune counts once and the photo not at all, so the message says 1 and not 3.
    QTest::newRow("music shelf") << QStringList{"tune.m4a", "tune.m4a", "a.jpg"} << true << music
                                 << "Added 1 to Project"
                                 << QStringList{"trip.mp4: song.mp3 tune.m4a"};
    // The text file is no media and the song does not belong on this shelf, which leaves the two
    // photos.
    QTest::newRow("visuals shelf")
        << QStringList{"notes.txt", "a.jpg", "song.mp3", "c.png"} << true << visuals
        << "Added 2 to Project" << QStringList{"trip.mp4: song.mp3 a.jpg c.png"};
    // The project's own video counts as already there, like the song.
    QTest::newRow("already there")
        << QStringList{"song.mp3", "trip.mp4"} << true << none
        << "Nothing added: already in the project" << QStringList{"trip.mp4: song.mp3"};
    QTest::newRow("a photo for the music")
        << QStringList{"a.jpg"} << true << music << "Nothing added: not a sound file"
        << QStringList{"trip.mp4: song.mp3"};
    QTest::newRow("a text file") << QStringList{"notes.txt"} << true << none
                                 << "Nothing added: not a photo, video or sound"
                                 << QStringList{"trip.mp4: song.mp3"};
    // The video becomes a project of its own and is the 1 in the message. The photo goes nowhere,
    // not even into the new project.
    QTest::newRow("no project, a video")
        << QStringList{"other.mov", "a.jpg"} << false << none << "Added 1 to Project"
        << QStringList{"trip.mp4: song.mp3", "other.mov:"};
    QTest::newRow("no project, a photo")
        << QStringList{"a.jpg"} << false << none << "Nothing added: no project is open"
        << QStringList{"trip.mp4: song.mp3"};
}

void TestProjects::importSaysWhatWasAdded() {
    QFETCH(QStringList, chosen);
    QFETCH(bool, intoTrip);
    QFETCH(int, shelf);
    QFETCH(QString, message);
    QFETCH(QStringList, projects);
    Shelf folder;
    for (const char* name : {"tune.m4a", "notes.txt"})
        fixtures::writeFile(folder.dir.filePath(name));
    // This project is the starting point of every row, also of those that import without naming
    // it.
    folder.projects().addToProject({folder.song}, folder.video);
    // Stands in for the file panel: it returns the paths in answer and records what kind of panel
    // was asked for.
    RecordingDialogs dialogs(folder.model);
    for (const QString& name : chosen)
        dialogs.answer.append(folder.dir.filePath(name));
    const std::optional<ProjectShelf> into =
        shelf < 0 ? std::nullopt : std::optional(ProjectShelf(shelf));
    folder.projects().importMedia(intoTrip ? std::optional(folder.video) : std::nullopt, into);

    QCOMPARE(dialogs.panels.size(), 1);
    const Dialogs::OpenPanel& panel = dialogs.panels.first();
    // With no shelf given, both comparisons are true and the panel offers photos, videos and
    // sound. The visuals shelf takes the sound away, the music shelf the photos and videos.
    QCOMPARE(panel.audio, into != ProjectShelf::visuals);
    QVERIFY(panel.photos == panel.videos && panel.photos == (into != ProjectShelf::music));
    QVERIFY(panel.multiple && !panel.chooseFolders);
    QCOMPARE(panel.prompt, QString("Import"));
    // Without a target there is no video whose folder the panel could start in, so nothing is
    // checked then.
    if (intoTrip)
        QCOMPARE(panel.startFolder, paths::parent(folder.video));
    QCOMPARE(folder.model.view().toast()->message, message);
    QStringList made;
    for (const EditProject& project : folder.projects().projects()) {
        // The colon belongs to the first part, so a project without media reads "other.mov:" with
        // no space behind it.
        QStringList names{paths::lastComponent(project.video) + ":"};
        for (const QString& file : project.media)
            names.append(paths::lastComponent(file));
        made.append(names.join(' '));
    }
    QCOMPARE(made, projects);
}

MORVANE_TEST_MAIN(TestProjects)
#include "test_projects.moc"
