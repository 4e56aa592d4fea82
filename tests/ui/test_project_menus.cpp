// The project menus over a real model: the entries of a project file's menu for each kind of
// file, the "Add to Project" submenu, and an edit asked from a project whose video is not open,
// which waits for the video to load and says so when it does not.
#include "browse_fixtures.h"
#include "change_fixtures.h"
#include "menu_entries.h"
#include "model/browsing.h"
#include "model/music_preview.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "support/manual_clock.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "ui/common/project_menus.h"
#include "video/audio_warmer.h"
#include "video/fake_video_maker.h"
#include "video/ffmpeg_media_reader.h"
#include "video/video_controller.h"

#include <QFile>
#include <QMenu>
#include <QPointer>

using changefixtures::OpenedFolder;

namespace {

// Entry titles, "—" for a divider, " (off)" after a disabled entry and " ✓" after one marked
// with a checkmark.
QStringList titles(const QMenu* menu) {
    QStringList shown;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            shown.append("—");
            continue;
        }
        shown.append(action->text() + (action->isEnabled() ? "" : " (off)") +
                     (action->property("symbol") == "checkmark" ? " ✓" : ""));
    }
    return shown;
}

// Music heard without a sound device.
class SilentPreview final : public MusicPreview {
public:
    void play(const QString&) override {}
    void stop() override {}
};

// A folder of a photo, two videos and a real song, shown in a model whose videos play on fake
// players and whose reads are real.
struct Folder {
    testing::ManualClock clock;
    GalleryModel model;
    OpenedFolder opened{model, {"a.jpg", "v.mp4", "w.mp4"}};
    QString song = opened.item("song.mp3");
    std::shared_ptr<AudioWarmer> warmer = std::make_shared<AudioWarmer>();
    QPointer<FakePlayer> player;

    Folder() {
        QFile::copy(fixtures::sharedMedia("song.mp3"), song);
        model.browsing().setImages(opened.items({"a.jpg", "song.mp3", "v.mp4", "w.mp4"}));
        model.editing().setMediaReader(std::make_shared<FfmpegMediaReader>());
        model.editing().setPreviewMaker([] { return std::make_unique<SilentPreview>(); });
        model.editing().setVideoMaker(fakeVideoMaker(player, warmer));
    }
    VideoController* video() { return qobject_cast<VideoController*>(model.editing().video()); }
    std::unique_ptr<QMenu> itemMenu(const QString& name, std::optional<QString> project,
                                    bool isMain = false) {
        return std::unique_ptr<QMenu>(
            ProjectMenus::item(model, opened.item(name), project, isMain, nullptr));
    }
    std::optional<QString> toast() const {
        const auto& shown = model.view().toast();
        return shown ? std::optional(shown->message) : std::nullopt;
    }
};

} // namespace

class TestProjectMenus : public QObject {
    Q_OBJECT
private slots:
    void init() { browse::clearSettings(); }
    void eachKindOfFileHasItsEntries_data();
    void eachKindOfFileHasItsEntries();
    void addingNeedsAVideo();
    void addToProjectListsTheProjects();
    void anEditWaitsForTheProjectsVideo();
    void anEditOfAVideoThatDoesNotLoadSaysSo_data();
    void anEditOfAVideoThatDoesNotLoadSaysSo();
};

void TestProjectMenus::eachKindOfFileHasItsEntries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isMain");
    QTest::addColumn<QStringList>("entries");
    const QStringList tail{"Rename\u2026", "Show in File Manager", "—", "Remove from Project"};
    QTest::newRow("music") << "song.mp3" << false
                           << QStringList{"Play", "Add to Audio Track"} + tail;
    QTest::newRow("photo") << "a.jpg" << false << QStringList{"Open", "Add to Timeline"} + tail;
    QTest::newRow("video") << "w.mp4" << false
                           << QStringList{"Open", "Add to Timeline",
                                          "Add Its Sound to Audio Track"} +
                                  tail;
    QTest::newRow("main video") << "v.mp4" << true
                                << QStringList{"Open", "Add to Timeline",
                                               "Add Its Sound to Audio Track", "Rename\u2026",
                                               "Show in File Manager"};
}

void TestProjectMenus::eachKindOfFileHasItsEntries() {
    QFETCH(QString, name);
    QFETCH(bool, isMain);
    QFETCH(QStringList, entries);
    Folder folder;
    QCOMPARE(titles(folder.itemMenu(name, folder.opened.item("v.mp4"), isMain).get()), entries);
}

// On the project page with no video open there is nothing to add to; a music file being heard
// offers to stop.
void TestProjectMenus::addingNeedsAVideo() {
    Folder folder;
    folder.model.editing().togglePreview(folder.song);
    QCOMPARE(titles(folder.itemMenu("song.mp3", std::nullopt).get()).mid(0, 2),
             (QStringList{"Stop", "Add to Audio Track (off)"}));
    QCOMPARE(titles(folder.itemMenu("a.jpg", std::nullopt).get()).at(1),
             QString("Add to Timeline (off)"));
    folder.model.editing().togglePreview(folder.song);
}

void TestProjectMenus::addToProjectListsTheProjects() {
    Folder folder;
    const auto submenu = [&folder](const QStringList& names) -> QStringList {
        QMenu menu;
        ProjectMenus::addToProject(menu, folder.model, folder.opened.items(names));
        if (menu.actions().isEmpty())
            return {"absent"};
        return titles(menu.actions().first()->menu());
    };
    QCOMPARE(submenu({"Liked", "notes.txt"}), QStringList{"absent"});
    QCOMPARE(submenu({"w.mp4"}), QStringList{"New Project"});
    QCOMPARE(submenu({"a.jpg", "song.mp3"}), QStringList{"New Project (off)"});

    folder.model.projects().newProject(folder.opened.items({"v.mp4", "a.jpg"}));
    folder.model.projects().finishProjectRename(folder.opened.item("v.mp4"), "Holiday");
    // Listed under its video's name; one that holds every file is checked and can't be chosen.
    QCOMPARE(submenu({"a.jpg"}), (QStringList{"v (off) ✓", "—", "New Project (off)"}));
    QCOMPARE(submenu({"v.mp4"}), (QStringList{"v (off) ✓", "—", "New Project"}));
    QCOMPARE(submenu({"a.jpg", "song.mp3"}), (QStringList{"v", "—", "New Project (off)"}));

    QMenu menu;
    ProjectMenus::addToProject(menu, folder.model, folder.opened.items({"song.mp3"}));
    entry(menu.actions().first()->menu(), "v")->trigger();
    QCOMPARE(folder.model.projects().projects().first().media,
             folder.opened.items({"a.jpg", "song.mp3"}));
    QCOMPARE(folder.toast(), std::optional<QString>("Added to \u201cv\u201d"));
}

// From a project whose video is not open: the video opens, and the sound is added once it has
// loaded, not before.
void TestProjectMenus::anEditWaitsForTheProjectsVideo() {
    Folder folder;
    folder.model.projects().newProject(folder.opened.items({"w.mp4", "song.mp3"}));
    folder.model.view().clearToast();
    QVERIFY(browse::openAndWait(folder.model, folder.opened.item("a.jpg")));
    entry(folder.itemMenu("song.mp3", folder.opened.item("w.mp4")).get(), "Add to Audio Track")
        ->trigger();
    QTRY_VERIFY(folder.video() && folder.player);
    QCOMPARE(folder.video()->url(), folder.opened.item("w.mp4"));
    QCoreApplication::processEvents();
    QVERIFY(folder.video()->edit().audio.isEmpty());
    folder.player->load(10);
    QTRY_COMPARE(folder.video()->edit().audio.size(), 1);
    QCOMPARE(folder.video()->edit().audio.first().url, folder.song);
    QVERIFY2(!folder.toast(), qPrintable(folder.toast().value_or("")));

    // Asked again with the video open and loaded, it is added at once, without a new video.
    FakePlayer* const same = folder.player;
    entry(folder.itemMenu("song.mp3", folder.opened.item("w.mp4")).get(), "Add to Audio Track")
        ->trigger();
    QTRY_COMPARE(folder.video()->edit().audio.size(), 2);
    QCOMPARE(folder.player.data(), same);
}

void TestProjectMenus::anEditOfAVideoThatDoesNotLoadSaysSo_data() {
    QTest::addColumn<bool>("breaks");
    QTest::newRow("fails") << true;
    QTest::newRow("takes too long") << false;
}

void TestProjectMenus::anEditOfAVideoThatDoesNotLoadSaysSo() {
    QFETCH(bool, breaks);
    Folder folder;
    folder.model.projects().newProject(folder.opened.items({"w.mp4"}));
    QVERIFY(browse::openAndWait(folder.model, folder.opened.item("a.jpg")));
    entry(folder.itemMenu("a.jpg", folder.opened.item("w.mp4")).get(), "Add to Timeline")
        ->trigger();
    QTRY_VERIFY(folder.player);
    if (breaks)
        folder.player->breakDown();
    else
        folder.clock.advance(std::chrono::milliseconds(4000));
    QTRY_COMPARE(folder.toast(), std::optional<QString>("The video isn\u2019t ready yet"));
    // Loading later adds nothing.
    folder.player->load(10);
    QCoreApplication::processEvents();
    QCOMPARE(folder.video()->edit().segments.size(), 1);
}

MORVANE_TEST_MAIN(TestProjectMenus)
#include "test_project_menus.moc"
