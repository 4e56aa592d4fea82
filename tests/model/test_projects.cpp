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

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

Settings& settings() {
    return Settings::current();
}

QString fileURL(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QJsonObject stored(const QString& video, const QJsonArray& media, const QJsonValue& name = {}) {
    QJsonObject object{{"video", video}, {"media", media}};
    if (name.isString())
        object.insert("name", name);
    return object;
}

// How many times the stored list was written.
struct Saves {
    QSignalSpy spy{&settings(), &Settings::changed};
    int count() const {
        return int(std::count_if(spy.cbegin(), spy.cend(), [](const QList<QVariant>& args) {
            return args.first().toString() == "projects";
        }));
    }
};

// A player that only remembers what it was asked.
class FakePreview final : public MusicPreview {
public:
    QStringList played;
    int stops = 0;
    void play(const QString& path) override { played.append(path); }
    void stop() override { ++stops; }
    void end() { emit ended(); }
};

// A folder of a video and its media, listed in a model with a fake video layer and preview.
struct Shelf {
    QTemporaryDir dir;
    QString video = dir.filePath("trip.mp4"), other = dir.filePath("other.mov");
    QString a = dir.filePath("a.jpg"), b = dir.filePath("b.mp4"), c = dir.filePath("c.png");
    QString d = dir.filePath("d.jpg"), song = dir.filePath("song.mp3");
    FakeVideoLayer videos;
    FakePreview* preview = nullptr;
    GalleryModel model;

    Shelf() {
        for (const QString& file : {video, other, a, b, c, d, song})
            fixtures::writeFile(file);
        model.editing().setVideoMaker(videos.maker());
        model.editing().setPreviewMaker([this] {
            auto made = std::make_unique<FakePreview>();
            preview = made.get();
            return made;
        });
        model.browsing().setFolder(dir.path());
        model.browsing().setImages({video, other, a});
    }
    Projects& projects() { return model.projects(); }
    const EditProject& project(int index = 0) { return projects().projects().at(index); }
};

} // namespace

class TestProjects : public QObject {
    Q_OBJECT
private slots:
    void init() { browse::clearSettings(); }
    void missingFilesStayStoredUntilTheyAreBack();
    void badEntriesAreHiddenAlone();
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
    void importCountsTheChosenFiles();
};

// A disk that isn't mounted must not cost its projects: hidden while gone, stored on, and back
// when the files are.
void TestProjects::missingFilesStayStoredUntilTheyAreBack() {
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.mp4"), gone = dir.filePath("gone.mp4");
    const QString photo = dir.filePath("p.jpg"), away = dir.filePath("away.jpg");
    fixtures::writeFile(kept);
    fixtures::writeFile(photo);
    settings().setJson("projects",
                       QJsonArray{stored(fileURL(gone), {}, "Project 2"),
                                  stored(fileURL(kept), {fileURL(away), fileURL(photo)}, "Trip")});
    {
        GalleryModel model;
        QCOMPARE(model.projects().projects(),
                 (QList<EditProject>{{kept, {photo}, QString("Trip")}}));
        model.projects().finishProjectRename(kept, QString("Holiday"));
    }
    fixtures::writeFile(gone);
    fixtures::writeFile(away);
    GalleryModel model;
    QCOMPARE(model.projects().projects(),
             (QList<EditProject>{{kept, {photo, away}, QString("Holiday")},
                                 {gone, {}, QString("Project 2")}}));
}

// A project or a media entry that is not a local file is hidden like a missing one; the rest of
// the list is read.
void TestProjects::badEntriesAreHiddenAlone() {
    QTemporaryDir dir;
    const QString video = dir.filePath("v.mp4"), photo = dir.filePath("p.jpg");
    fixtures::writeFile(video);
    fixtures::writeFile(photo);
    const QJsonArray list{
        stored("http://example.com/v.mp4", {}),
        stored(fileURL(video), {"http://example.com/p.jpg", fileURL(photo), "file://[x", 4}),
        QJsonObject{{"video", fileURL(photo)}},
        stored(video, {}),
        stored("file://[x", {}),
        QJsonObject{{"video", fileURL(photo)}, {"media", QJsonArray{}}, {"name", 2}},
    };
    settings().setJson("projects", list);
    GalleryModel model;
    QCOMPARE(model.projects().projects(),
             (QList<EditProject>{{video, {photo}, QString("Project 1")}}));

    model.projects().saveProjects();
    QJsonArray expected = list;
    expected.removeAt(1);
    expected.prepend(stored(
        fileURL(video), {fileURL(photo), "http://example.com/p.jpg", "file://[x", 4}, "Project 1"));
    QCOMPARE(settings().json("projects"), QJsonValue(expected));
}

void TestProjects::unreadableValueIsSetAside() {
    const QString text = R"([{"video": "file:///tmp", "media": [})";
    settings().setValue("projects", text);
    Shelf shelf;
    QVERIFY(shelf.projects().projects().isEmpty());
    QCOMPARE(settings().value("projects").toString(), text);

    shelf.projects().startProject(shelf.video);
    QCOMPARE(settings().value("projects.unreadable").toString(), text);
    QCOMPARE(settings().json("projects"),
             QJsonValue(QJsonArray{stored(fileURL(shelf.video), {}, "Project 1")}));
}

void TestProjects::nothingIsWrittenBeforeTheFirstChange() {
    Saves saves;
    Shelf shelf;
    shelf.projects().addToProject({shelf.a}, shelf.video);
    // One save makes the project, one adds the photo.
    QCOMPARE(saves.count(), 2);
    QVERIFY(!settings().contains("projects.unreadable"));
}

// Stored projects without a name are numbered after the named ones, and a hidden project's name
// is taken too.
void TestProjects::namesCountStoredProjects() {
    QTemporaryDir dir;
    const QStringList videos{dir.filePath("1.mp4"), dir.filePath("2.mp4"), dir.filePath("3.mp4")};
    for (const QString& video : videos)
        fixtures::writeFile(video);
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
    QList<EditProject> made;
    {
        Shelf shelf;
        shelf.projects().addToProject({shelf.a, shelf.song}, shelf.video);
        shelf.projects().startProject(shelf.other);
        shelf.projects().finishProjectRename(shelf.other, QString("Other"));
        made = shelf.projects().projects();
        settings().sync();
        Settings reread(settings().filePath());
        Settings* previous = Settings::install(&reread);
        const QList<EditProject> read = GalleryModel().projects().projects();
        Settings::install(previous);
        QCOMPARE(read, made);
    }
    QCOMPARE(made.size(), 2);
}

void TestProjects::placeInProject_data() {
    QTest::addColumn<QStringList>("moving");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two to before the last")
        << QStringList{"a", "b"} << 3 << QStringList{"c", "a", "b", "d"};
    QTest::newRow("last to the front") << QStringList{"d"} << 0 << QStringList{"d", "a", "b", "c"};
    QTest::newRow("where it is") << QStringList{"a"} << 1 << QStringList{"a", "b", "c", "d"};
    QTest::newRow("a new one") << QStringList{"song"} << 1
                               << QStringList{"a", "song", "b", "c", "d"};
    QTest::newRow("given twice") << QStringList{"song", "song"} << 9
                                 << QStringList{"a", "b", "c", "d", "song"};
    QTest::newRow("the project's own video")
        << QStringList{"video"} << 0 << QStringList{"a", "b", "c", "d"};
}

void TestProjects::placeInProject() {
    QFETCH(QStringList, moving);
    QFETCH(int, position);
    QFETCH(QStringList, expected);
    Shelf shelf;
    const QHash<QString, QString> files{{"a", shelf.a},       {"b", shelf.b},
                                        {"c", shelf.c},       {"d", shelf.d},
                                        {"song", shelf.song}, {"video", shelf.video}};
    shelf.projects().addToProject({shelf.a, shelf.b, shelf.c, shelf.d}, shelf.video);
    const auto pathsOf = [&](const QStringList& names) {
        QStringList list;
        for (const QString& name : names)
            list.append(files.value(name));
        return list;
    };
    Saves saves;
    shelf.projects().placeInProject(pathsOf(moving), shelf.video, position);
    QCOMPARE(shelf.project().media, pathsOf(expected));
    QCOMPARE(saves.count(), shelf.project().media == pathsOf({"a", "b", "c", "d"}) ? 0 : 1);
}

void TestProjects::addWithoutTarget_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("projects");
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
    shelf.model.browsing().show(shelf.video);
    const QString text = shelf.dir.filePath("notes.txt");
    fixtures::writeFile(text);
    Saves saves;
    shelf.projects().addToProject({shelf.a, shelf.video, shelf.dir.path(), text, "b.mp4",
                                   shelf.dir.path() + "/./song.mp3", shelf.song});
    QCOMPARE(shelf.project().video, shelf.video);
    QCOMPARE(shelf.project().media, (QStringList{shelf.a, shelf.song}));
    QCOMPARE(shelf.projects().projectAudio(), QStringList{shelf.song});
    QCOMPARE(saves.count(), 2);

    shelf.projects().addToProject({shelf.song, shelf.a});
    QCOMPARE(saves.count(), 2);
}

void TestProjects::newProjectNamesItsVideo() {
    Shelf shelf;
    shelf.projects().newProject({shelf.a, shelf.song});
    QVERIFY(shelf.projects().projects().isEmpty());
    QVERIFY(!shelf.model.view().toast());

    shelf.projects().startProject(shelf.video);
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
    shelf.projects().finishProjectRename(shelf.video, std::nullopt);
    QVERIFY(!shelf.model.files().renamingProject());
    shelf.projects().finishProjectRename(shelf.video, QString(" \n "));
    QCOMPARE(shelf.project().name, QString("Project 1"));
    shelf.projects().finishProjectRename(shelf.video, QString("  Summer trip\n"));
    QCOMPARE(shelf.project().name, QString("Summer trip"));
    QCOMPARE(shelf.project().title(), QString("Summer trip"));
}

// Closing the open video's project takes its edit and that edit's steps along, and stops the
// preview of its music; the history of anything else stays.
void TestProjects::closingResetsTheOpenEdit() {
    Shelf shelf;
    shelf.model.browsing().show(shelf.video);
    FakeOpenVideo& open = *shelf.videos.made.last();
    shelf.projects().addToProject({shelf.song});
    shelf.projects().setProjectPage(ProjectPage{shelf.video, ProjectShelf::music});
    const EditState cut{{Segment{std::nullopt, TimeRange{0, 4}}}};
    shelf.model.editing().commitEdit(cut, "Trim");
    shelf.model.editing().commitEdit(EditState{{Segment{std::nullopt, TimeRange{1, 4}}}}, "Trim");
    shelf.model.changes().undo();
    const Change like{Change::Like{}, shelf.dir.path(), shelf.a, std::nullopt};
    const Change elsewhere{Change::Sequence{cut, cut, "Split"}, shelf.dir.path(), shelf.other,
                           std::nullopt};
    shelf.model.changes().setUndoStack(shelf.model.changes().undoStack() +
                                       QList<Change>{like, elsewhere});
    shelf.model.editing().togglePreview(shelf.song);

    shelf.projects().closeProject(shelf.video);
    QVERIFY(shelf.projects().projects().isEmpty());
    QVERIFY(!shelf.projects().projectPage());
    QCOMPARE(open.edit().segments.size(), 1);
    QCOMPARE(open.edit().segments.first().source, (TimeRange{0, 10}));
    QVERIFY(!shelf.model.editing().sequence(shelf.video));
    QCOMPARE(shelf.model.changes().undoStack().size(), 2);
    QCOMPARE(shelf.model.changes().undoStack().first().id, like.id);
    QVERIFY(shelf.model.changes().redoStack().isEmpty());
    QVERIFY(!shelf.model.editing().previewingAudio());
    QCOMPARE(settings().json("projects"), QJsonValue(QJsonArray{}));
}

void TestProjects::removingStopsItsPreview() {
    Shelf shelf;
    shelf.projects().addToProject({shelf.song, shelf.a}, shelf.video);
    shelf.model.editing().togglePreview(shelf.song);
    shelf.projects().removeFromProject(shelf.a, shelf.video);
    QCOMPARE(shelf.model.editing().previewingAudio(), shelf.song);
    // The page's project is the one meant when none is given.
    shelf.projects().setProjectPage(ProjectPage{shelf.video, ProjectShelf::music});
    shelf.projects().removeFromProject(shelf.song);
    QVERIFY(shelf.project().media.isEmpty());
    QVERIFY(!shelf.model.editing().previewingAudio());
    QCOMPARE(shelf.preview->played, QStringList{shelf.song});
}

void TestProjects::importCountsTheChosenFiles() {
    Shelf shelf;
    RecordingDialogs dialogs(shelf.model);
    dialogs.answer = {shelf.song, shelf.song, shelf.a};
    shelf.projects().importMedia(shelf.video, ProjectShelf::music);
    QCOMPARE(dialogs.panels.size(), 1);
    const Dialogs::OpenPanel& panel = dialogs.panels.first();
    QVERIFY(panel.audio && !panel.photos && !panel.videos && panel.multiple);
    QVERIFY(!panel.chooseFolders);
    QCOMPARE(panel.prompt, QString("Import"));
    QCOMPARE(panel.startFolder, paths::parent(shelf.video));
    QCOMPARE(shelf.project().media, (QStringList{shelf.song, shelf.a}));
    QCOMPARE(shelf.model.view().toast()->message, QString("Added 3 to Project"));
}

MORVANE_TEST_MAIN(TestProjects)
#include "test_projects.moc"
