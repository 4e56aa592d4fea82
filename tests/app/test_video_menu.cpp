/*
 * Launches the application through VideoApp, opens a folder with one photo and one video, and then
 * acts by model calls, menu actions or key presses. Changes show in the menu by way of a
 * CommandState snapshot kept in a store, which may lag behind the model, so tests wait with
 * settled() or a QTRY macro before they read titles and enabled entries. open() has to succeed
 * before the model, menus or window are reached, and showVideo() has to run before the player is
 * used.
 */
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/fake_media_work.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "shell_fixtures.h"

#include "app/menu_bar.h"
#include "core/image_pipeline.h"
#include "core/preference.h"
#include "platform/beep.h"
#include "ui/commands/command_state_store.h"
#include "ui/commands/commands.h"
#include "ui/commands/shortcut_list.h"
#include "ui/window/content_frame.h"
#include "video/audio_warmer.h"
#include "video/fake_video_maker.h"
#include "video/video_controller.h"

#include <QAction>
#include <QMenu>

using shell::Launched;

// The Video menu of the launched application over a real controller on a fake player: its two
// shapes, the titles and rules that follow the snapshot and the controller, its keys beside the
// key table's, and the speed submenu.
namespace {

// The application on a folder of a photo and a video, whose videos play on fake players.
struct VideoApp {
    // Null until open() has launched the application; model(), menus() and the other accessors use
    // it unchecked.
    std::unique_ptr<Launched> app;
    std::shared_ptr<AudioWarmer> warmer = std::make_shared<AudioWarmer>();
    // Null until a video is shown. open() hands this pointer to the video maker, and showVideo()
    // relies on it being set by the time show() returns.
    FakePlayer* player = nullptr;
    QString photo;
    QString video;

    // Pictures still loading when the application goes would hold their tasks to the end.
    ~VideoApp() {
        // The wait runs in the destructor's body because members, the application among them, are
        // destroyed only after it. A time out can't be returned from here, so it becomes a warning
        // and the teardown goes on.
        if (!QTest::qWaitFor([] { return ImagePipeline::current().unanswered() == 0; }, 10000))
            qWarning("pictures still loading");
    }
    bool open() {
        app = shell::launch(1);
        if (!app)
            return false;
        const QString folder = app->dir.filePath("clips");
        photo = shell::makePhotos(folder, 1).first();
        video = folder + "/v.mp4";
        // The player is a fake: the file only has to be listed as a video.
        fixtures::writeFile(video, "not decoded");
        // The maker is set before the folder is opened, so that a video shown from it gets a fake
        // player and its undecodable file is not played.
        model().editing().setVideoMaker(fakeVideoMaker(player, warmer));
        model().browsing().open(folder);
        // Tests start from the photo, so the end of the scan isn't enough: the photo must also be
        // the current item. A time out gives false, which the callers check with QVERIFY.
        return QTest::qWaitFor([&] {
            return !model().browsing().isScanning() && model().browsing().currentURL() == photo;
        });
    }
    // Shows the video, loaded with a length of a minute unless told otherwise.
    VideoController& showVideo(bool load = true) {
        // Needs show() to make the controller before it returns, as the player and the controller
        // are used right after it without waiting.
        model().browsing().show(video);
        if (load)
            player->load(60);
        // The reference holds only while the video stays shown, because the controller goes when
        // another item takes its place.
        return *qobject_cast<VideoController*>(model().editing().video());
    }
    GalleryModel& model() { return app->model(); }
    MenuBar& menus() { return app->delegate->menus(); }
    QAction* item(const QString& name) { return menus().action(name); }
    QMenu* menu() { return app->window().findChild<QMenu*>("videoMenu"); }
    const CommandStateStore& store() { return app->window().frame().commandState(); }
    // Builds a fresh CommandState from the model at each poll and compares it with the stored one,
    // so it also notices changes made while waiting. Gives false if the two still differ when the
    // wait runs out.
    [[nodiscard]] bool settled() {
        return QTest::qWaitFor([&] { return store().state() == CommandState(model()); });
    }
    // Each entry as "title | keys", a separator as "-".
    QStringList entries() {
        // An entry without keys keeps the bar and a trailing space, as in "Mute | ", and several
        // keys are joined by one space. The expected lists below depend on this exact form.
        QStringList shown;
        for (const QAction* entry : menu()->actions()) {
            QStringList keys;
            for (const QKeySequence& key : entry->shortcuts())
                keys.append(Commands::keyText(key));
            shown.append(entry->isSeparator()
                             ? QStringLiteral("-")
                             : entry->text() + " | " + keys.join(QStringLiteral(" ")));
        }
        return shown;
    }
    // Gives object names in menu order, which rules() relies on. Separators are left out because a
    // separator action counts as enabled too.
    QStringList enabledEntries() {
        QStringList enabled;
        for (const QAction* entry : menu()->actions()) {
            if (entry->isEnabled() && !entry->isSeparator())
                enabled.append(entry->objectName());
        }
        return enabled;
    }
    // Sends the key to the focused widget, as a real press would go, and to the main window when
    // nothing has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &app->window(), Qt::Key(key), modifiers);
    }
};

// The menu's shape while a photo is shown: no entry has keys, the skip titles carry no amount, and
// Faster and Slower are absent.
const QStringList placeholders{"Play | ",
                               "-",
                               "Skip Back | ",
                               "Skip Forward | ",
                               "Playback Speed | ",
                               "-",
                               "Edit Video | ",
                               "Split at Playhead | ",
                               "-",
                               "Move Segment to Start | ",
                               "Move Segment to End | ",
                               "Save Segment as Clip | ",
                               "Save Segment to Folder… | ",
                               "-",
                               "Detach Audio | ",
                               "-",
                               "Revert to Original | ",
                               "Export Edited Video | ",
                               "-",
                               "Mute | "};

// The menu's shape while a video is shown. The 10 seconds in the skip titles come from the
// arrowSeek preference, which init() puts back to its default by clearing the settings.
const QStringList videoEntries{"Play | Space",
                               "-",
                               "Skip Back 10 Seconds | Alt+Left",
                               "Skip Forward 10 Seconds | Alt+Right",
                               "Playback Speed | ",
                               "Faster | .",
                               "Slower | ,",
                               "-",
                               "Edit Video | Ctrl+E",
                               "Split at Playhead | C",
                               "-",
                               "Move Segment to Start | ",
                               "Move Segment to End | ",
                               "Save Segment as Clip | ",
                               "Save Segment to Folder… | Ctrl+Alt+S",
                               "-",
                               "Detach Audio | ",
                               "-",
                               "Revert to Original | ",
                               "Export Edited Video | Ctrl+Shift+E",
                               "-",
                               "Mute | M"};

// The last three scenes carry the edit of twoPieces(); the final two also select one of its
// pieces, which is what brings in the segment commands.
enum class Scene { loading, failed, loaded, edited, otherFileSegment, ownSegment };

// An edit of two pieces: the video's own first half, then three seconds of another file.
EditState twoPieces() {
    // Thirty seconds are half of the 60 that showVideo() loads by default. A piece with no path
    // belongs to the video itself, while the second names its own file.
    return EditState{{Segment{std::nullopt, TimeRange{0, 30}},
                      Segment{QStringLiteral("/elsewhere/w.mp4"), TimeRange{0, 3}, 3}}};
}

// Brings an opened application into the scene. Loading and failed skip the player's load; failed
// then breaks the player down, while loading leaves it waiting. The later scenes apply the edit
// first and select a piece afterwards.
void setUp(Scene scene, VideoApp& app) {
    VideoController& video = app.showVideo(scene != Scene::loading && scene != Scene::failed);
    if (scene == Scene::failed)
        return app.player->breakDown();
    if (scene == Scene::loading || scene == Scene::loaded)
        return;
    app.model().editing().applyEdit(twoPieces(), app.video);
    // The ids are read back from the controller after the edit is applied, so the selection names
    // pieces that it really holds. Their order is that of twoPieces(): 0 is the video's own piece,
    // 1 the other file's.
    const QList<Segment> segments = video.segments();
    if (scene == Scene::otherFileSegment)
        app.model().editing().selectSegment(segments.at(1).id);
    if (scene == Scene::ownSegment)
        app.model().editing().selectSegment(segments.at(0).id);
}

} // namespace

// Test data columns are stored as QVariant values, which needs the enum known to the meta-type
// system. The macro specializes a template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Scene)

class TestVideoMenu : public QObject {
    Q_OBJECT
private slots:
    // One test changes the skip length, and the expected titles need the default, so each test
    // starts with cleared settings.
    void init() { shell::clearSettings(); }
    // Runs after a failed test as well. A test's sound may hold a reference to a local counter, so
    // it must not outlast the test function.
    void cleanup() { Beep::setSound({}); }
    void photoShowsPlaceholdersAndVideoItsCommands();
    void skipTitlesReadTheSettingWhenShown();
    void rules_data();
    void rules();
    void titlesFollowTheController();
    void keysReachTheMenuBesideTheKeyTable();
    void speedSubmenuAndSteps();
    void saveAndExportEntriesWriteFiles();
    void helpListsTheVideoKeys();
    void helpSaysWhatTheVideoKeysDo();
};

void TestVideoMenu::photoShowsPlaceholdersAndVideoItsCommands() {
    VideoApp app;
    QVERIFY(app.open());
    QVERIFY(app.settled());
    QCOMPARE(app.entries(), placeholders);
    QCOMPARE(app.enabledEntries(), QStringList());
    QVERIFY(!app.item("playbackSpeed")->menu());

    app.showVideo();
    QTRY_COMPARE(app.entries(), videoEntries);
    QVERIFY(app.item("playbackSpeed")->menu());
    // No key of the video's is another enabled command's, in the menus or the definitions.
    QHash<QKeySequence, QString> owners;
    const CommandState& state = app.store().state();
    // The map keeps the command that first claimed a key, so a clash is reported with both names.
    // A command that lists the same key twice fails here too.
    for (const Command& command : Commands::all()) {
        for (const QKeySequence& keys : command.keysFor(state)) {
            QVERIFY2(!owners.contains(keys), qPrintable(owners.value(keys) + ", " + command.name));
            owners.insert(keys, command.name);
        }
    }

    // Going back to the photo has to undo the video shape completely, the speed submenu included.
    app.model().browsing().show(app.photo);
    QTRY_COMPARE(app.entries(), placeholders);
    QVERIFY(!app.item("playbackSpeed")->menu());
    QCOMPARE(app.enabledEntries(), QStringList());
}

void TestVideoMenu::skipTitlesReadTheSettingWhenShown() {
    VideoApp app;
    QVERIFY(app.open());
    VideoController& video = app.showVideo();
    QTRY_COMPARE(app.item("skipBack")->text(), QStringLiteral("Skip Back 10 Seconds"));
    Settings::current().setValue(Preference::arrowSeek, 5);
    // The menu isn't popped up here, so its signal is sent by hand. The titles are compared
    // without waiting, which means the handler must renew them before the emit returns.
    emit app.menu()->aboutToShow();
    QCOMPARE(app.item("skipBack")->text(), QStringLiteral("Skip Back 5 Seconds"));
    QCOMPARE(app.item("skipForward")->text(), QStringLiteral("Skip Forward 5 Seconds"));
    app.item("skipForward")->trigger();
    // The skip starts from the beginning, so one step of 5 seconds lands on 5.0; the command
    // follows the changed setting as its title does.
    QCOMPARE(video.playhead(), 5.0);
}

void TestVideoMenu::rules_data() {
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QStringList>("ruled");
    // The entries allowed as soon as a video is shown, even while it loads. Each later list adds
    // to this one, except the failed one, which takes entries away.
    const QStringList playing{"play",   "skipBack",  "skipForward",     "playbackSpeed", "faster",
                              "slower", "editVideo", "splitAtPlayhead", "mute"};
    const QStringList loaded = playing + QStringList{"detachAudio"};
    const QStringList edited = loaded + QStringList{"revertToOriginal", "exportEditedVideo"};
    const QStringList moves{"moveSegmentToStart", "moveSegmentToEnd"};
    const QStringList saves{"saveSegmentAsClip", "saveSegmentToFolder"};
    // A video that can't be played is neither played nor edited.
    QStringList failed = playing;
    // Of the nine names, six remain: both skips, the speed entry, Faster, Slower and Mute.
    failed.removeAll("play");
    failed.removeAll("splitAtPlayhead");
    failed.removeAll("editVideo");
    QTest::newRow("loading") << Scene::loading << playing;
    QTest::newRow("failed") << Scene::failed << failed;
    QTest::newRow("loaded") << Scene::loaded << loaded;
    QTest::newRow("edited") << Scene::edited << edited;
    QTest::newRow("a piece of another file") << Scene::otherFileSegment << edited + moves;
    // Only a piece of the video's own can be saved as a clip; a piece of another file can merely
    // be moved.
    QTest::newRow("a piece of its own") << Scene::ownSegment << edited + moves + saves;
}

// The rules hold on the snapshot, and the menu enables exactly the entries they allow.
void TestVideoMenu::rules() {
    QFETCH(Scene, scene);
    QFETCH(QStringList, ruled);
    VideoApp app;
    QVERIFY(app.open());
    setUp(scene, app);
    QVERIFY(app.settled());
    const CommandState& state = app.store().state();
    QStringList holding;
    for (QAction* entry : app.menu()->actions()) {
        // Asks the command's own rule directly, with the same snapshot that the menu follows, so
        // the two answers can be compared.
        if (!entry->isSeparator() && Commands::get(entry->objectName()).enabled(state))
            holding.append(entry->objectName());
    }
    // Compared before sorting, while both lists are still in menu order.
    QCOMPARE(app.enabledEntries(), holding);
    holding.sort();
    ruled.sort();
    // The row lists are not written in menu order, so both sides are sorted first. Joining them
    // makes a failure print the full lists instead of the first difference.
    QCOMPARE(holding.join(" "), ruled.join(" "));
}

// Play, Mute and the sound item read the controller, Edit Video the model; each title changes
// with no other change to the snapshot.
void TestVideoMenu::titlesFollowTheController() {
    VideoApp app;
    QVERIFY(app.open());
    VideoController& video = app.showVideo();
    QTRY_COMPARE(app.item("play")->text(), QStringLiteral("Play"));
    video.play();
    QTRY_COMPARE(app.item("play")->text(), QStringLiteral("Pause"));
    // The controller must have paused by the time trigger() returns, while the title may follow
    // later through the snapshot, hence the plain check and then the waiting one.
    app.item("play")->trigger();
    QVERIFY(!video.isPlaying());
    QTRY_COMPARE(app.item("play")->text(), QStringLiteral("Play"));

    // Mute belongs to playback and not to the edit: the player goes silent, but the edit must
    // compare equal before and after.
    const EditState before = video.edit();
    app.item("mute")->trigger();
    QVERIFY(video.isMuted());
    QVERIFY(app.player->muted);
    QCOMPARE(video.edit(), before);
    QTRY_COMPARE(app.item("mute")->text(), QStringLiteral("Unmute"));

    EditState detached = twoPieces();
    // This flag in the edit, not the player's mute, is what turns the title to Restore Original
    // Audio. Reverting drops it together with the two pieces, so the title turns back.
    detached.videoAudioMuted = true;
    app.model().editing().applyEdit(detached, app.video);
    QTRY_COMPARE(app.item("detachAudio")->text(), QStringLiteral("Restore Original Audio"));
    QVERIFY(app.item("revertToOriginal")->isEnabled());
    app.item("revertToOriginal")->trigger();
    QVERIFY(!video.isEdited());
    QTRY_COMPARE(app.item("detachAudio")->text(), QStringLiteral("Detach Audio"));

    app.item("editVideo")->trigger();
    QVERIFY(app.model().editing().isEditingVideo());
    QTRY_COMPARE(app.item("editVideo")->text(), QStringLiteral("Done Editing"));
}

// The key table takes Space first: one press plays once. The menu's own keys act with a video
// and do nothing with a photo.
void TestVideoMenu::keysReachTheMenuBesideTheKeyTable() {
    VideoApp app;
    QVERIFY(app.open());
    QVERIFY(app.settled());
    // Four keys whose effects can be told apart: a skip, a speed step, mute and the editing mode.
    // The same presses are made with the photo and with the video.
    const auto pressAll = [&app] {
        app.press(Qt::Key_Right, Qt::AltModifier);
        app.press(Qt::Key_Period);
        app.press(Qt::Key_M);
        app.press(Qt::Key_E, Qt::ControlModifier);
    };
    pressAll();
    QCOMPARE(app.model().browsing().currentURL(), std::optional<QString>(app.photo));
    QCOMPARE(app.model().editing().playbackSpeed(), 1.0f);
    QVERIFY(!app.model().editing().isEditingVideo());

    VideoController& video = app.showVideo();
    QVERIFY(app.settled());
    app.press(Qt::Key_Space);
    // Space toggles playback, so if both the key table and the menu acted on the press, the video
    // would be paused again here.
    QVERIFY(video.isPlaying());
    // Paused first, so that the playhead is moved by the skip alone and can be compared with
    // exactly 10.0.
    video.pause();
    pressAll();
    QCOMPARE(video.playhead(), 10.0);
    // One step up from 1× is 1.5×, and the comma below takes it back to 1×.
    QCOMPARE(app.model().editing().playbackSpeed(), 1.5f);
    QVERIFY(video.isMuted());
    QVERIFY(app.model().editing().isEditingVideo());
    QVERIFY(app.settled());
    app.press(Qt::Key_Comma);
    QCOMPARE(app.model().editing().playbackSpeed(), 1.0f);
    QCOMPARE(app.model().browsing().currentURL(), std::optional<QString>(app.video));
}

void TestVideoMenu::speedSubmenuAndSteps() {
    VideoApp app;
    QVERIFY(app.open());
    VideoController& video = app.showVideo();
    QVERIFY(app.settled());
    const QMenu* speeds = app.item("playbackSpeed")->menu();
    // Puts the checked choice in brackets, so that one comparison covers the labels, their order
    // and that just one of them is checked.
    const auto checked = [speeds] {
        QStringList labels;
        for (const QAction* choice : speeds->actions())
            labels.append(choice->isChecked() ? "[" + choice->text() + "]" : choice->text());
        return labels;
    };
    QCOMPARE(checked(), QStringList({"0.25×", "0.5×", "[1×]", "1.5×", "2×"}));
    // Index 4 is the last choice, 2×, and index 0 further down is 0.25×; they are the two ends
    // that the steps are tried against.
    speeds->actions().at(4)->trigger();
    QCOMPARE(video.speed(), 2.0f);
    QTRY_COMPARE(checked(), QStringList({"0.25×", "0.5×", "1×", "1.5×", "[2×]"}));

    // At either end the step beeps and changes nothing.
    int beeps = 0;
    Beep::setSound([&beeps] { ++beeps; });
    // Traced through: at 2× Faster beeps and the speed stays, at 0.25× Slower beeps for the second
    // time, and Faster then moves to 0.5×.
    app.item("faster")->trigger();
    QCOMPARE(beeps, 1);
    QCOMPARE(app.model().editing().playbackSpeed(), 2.0f);
    speeds->actions().at(0)->trigger();
    QTRY_COMPARE(checked(), QStringList({"[0.25×]", "0.5×", "1×", "1.5×", "2×"}));
    app.item("slower")->trigger();
    QCOMPARE(beeps, 2);
    QCOMPARE(video.speed(), 0.25f);
    app.item("faster")->trigger();
    QCOMPARE(video.speed(), 0.5f);
    QTRY_COMPARE(checked(), QStringList({"0.25×", "[0.5×]", "1×", "1.5×", "2×"}));
}

// The clip of the selected piece and the edited video land in the destination.
void TestVideoMenu::saveAndExportEntriesWriteFiles() {
    VideoApp app;
    QVERIFY(app.open());
    // The video file holds only a few words of text, so the media work is replaced before anything
    // is saved from it.
    app.model().setMediaWork(std::make_shared<FakeMediaWork>());
    setUp(Scene::ownSegment, app);
    // Triggering a disabled action does nothing, so the menu has to catch up with the selected
    // piece before the save.
    QVERIFY(app.settled());
    const QString destination = app.model().likes().selectionFolder().value();
    app.item("saveSegmentAsClip")->trigger();
    // The name is built from the video's base name and the piece's range as minutes and seconds: 0
    // to 30 seconds gives 0.00 and 0.30, joined by an en dash.
    QTRY_VERIFY(QFile::exists(destination + "/v (0.00\u20130.30).mp4"));
    QTRY_COMPARE(app.model().editing().clipRecords().size(), 1);
    QVERIFY(app.settled());
    app.item("exportEditedVideo")->trigger();
    QTRY_VERIFY(QFile::exists(destination + "/v (edited).mp4"));
    // A file can exist before its step has ended, so the engine must be idle before the error
    // message is checked.
    QTRY_COMPARE(app.model().changes().engine().pendingSteps(), 0);
    QVERIFY(!app.model().view().errorMessage());
}

// With a video the help names every key the menu then has, the editor's menu-only keys included.
void TestVideoMenu::helpListsTheVideoKeys() {
    VideoApp app;
    QVERIFY(app.open());
    app.showVideo();
    QVERIFY(app.settled());
    const CommandState& state = app.store().state();
    QSet<QString> shown;
    for (const ShortcutRow& row : ShortcutList::rows(state)) {
        // A row may hold several keys in one text, set apart by two spaces.
        const QStringList keys = row.keys.split(QStringLiteral("  "));
        shown.unite(QSet<QString>(keys.begin(), keys.end()));
    }
    for (const char* name : {"saveSegmentToFolder", "exportEditedVideo", "faster", "mute"}) {
        for (const QString& keys : Commands::keyTexts(Commands::get(name), state))
            QVERIFY2(shown.contains(keys), qPrintable(QString(name) + ": " + keys));
    }
    // The loop above passes for a command without key texts, so one key is also checked by its
    // literal text.
    QVERIFY(shown.contains("Ctrl+Alt+S"));
}

// The video's rows of the help say what their keys do, and those keys do it: C (as the split
// command defines it, shown also before a video opens) splits and opens the timeline, Esc closes
// it, Ctrl+Z undoes the edit. No row speaks of a cut that no key starts.
void TestVideoMenu::helpSaysWhatTheVideoKeysDo() {
    VideoApp app;
    QVERIFY(app.open());
    QVERIFY(app.settled());
    // Collects the rows between the "In a Video" heading and the next heading, or the end of the
    // list. The heading has to be there, since the search goes on from the row after it.
    const auto videoRows = [&app] {
        const QList<ShortcutRow> rows = ShortcutList::rows(app.store().state());
        const auto from = std::find(rows.begin(), rows.end(), ShortcutRow{"In a Video", {}});
        const auto to = std::find_if(from + 1, rows.end(),
                                     [](const ShortcutRow& row) { return row.isHeading(); });
        QMap<QString, QString> described;
        for (auto row = from + 1; row != to; ++row)
            described.insert(row->keys, row->description);
        return described;
    };
    // value(0) gives an empty sequence when the command has no keys, so the comparison below fails
    // cleanly in that case.
    const QString split = Commands::keyText(Commands::get("splitAtPlayhead").keys.value(0));
    QCOMPARE(split, QString("C"));
    // The first pass runs with the photo and the second with the video; both must give the same
    // descriptions.
    for (const bool videoShown : {false, true}) {
        if (videoShown) {
            app.showVideo();
            QVERIFY(app.settled());
        }
        const QMap<QString, QString> rows = videoRows();
        QCOMPARE(
            rows.value(split),
            QString("Split at the playhead, or the selected sound clip, and open the timeline"));
        QCOMPARE(rows.value("Ctrl+Z"), QString("Undo the last edit"));
        QCOMPARE(rows.value("Esc"), QString("Deselect, then close editing"));
        for (const QString& description : rows)
            QVERIFY2(!description.contains("cut", Qt::CaseInsensitive), qPrintable(description));
    }

    VideoController& video = *qobject_cast<VideoController*>(app.model().editing().video());
    // Ten seconds into the 60 loaded, the split leaves two pieces, one on each side of the
    // playhead.
    video.seek(10);
    app.press(Qt::Key_C);
    QCOMPARE(video.segments().size(), 2);
    QVERIFY(app.model().editing().isEditingVideo());
    QVERIFY(app.settled());
    app.press(Qt::Key_Escape);
    QVERIFY(!app.model().editing().isEditingVideo());
    // The snapshot is awaited between presses, so each key meets the state that the one before it
    // left.
    QVERIFY(app.settled());
    app.press(Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(video.segments().size(), 1);
}

MORVANE_TEST_MAIN(TestVideoMenu)
#include "test_video_menu.moc"
