// Clips and edited videos as changes of the queue, over real files with media work that writes
// small files: the names they get, their records and digests, undo and redo with the history
// following clips cut again, what a failing run leaves, and the clip list and selection.
#include "browse_fixtures.h"
#include "change_fixtures.h"
#include "dialog_fixtures.h"
#include "fake_media_work.h"
#include "fake_open_video.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/error.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QFileInfo>

#include <algorithm>

using namespace changefixtures;

namespace {

// Built from the error itself, so the tests compare which error was shown and do not fix its
// wording.
const QString changedCopy = Error::gallery(GalleryError::changedCopy).message();

// A folder with a video and a photo, opened in a model whose video layer is the fake and whose
// media work writes small files; the video is shown.
struct ClipScene {
    // Declared first because opened and dialogs are built with the model; it is also destroyed
    // after them. The initialisers below follow this order too, so video can ask opened for its
    // path.
    GalleryModel model;
    OpenedFolder opened;
    FakeVideoLayer videos;
    std::shared_ptr<FakeMediaWork> media;
    RecordingDialogs dialogs{model};
    QString video;

    explicit ClipScene(const QString& name, bool held = false)
        : opened(model, {"a.jpg", name}), media(std::make_shared<FakeMediaWork>(held)),
          video(opened.item(name)) {
        // The fake video layer and media work have to be in place before show(), or the video
        // would be opened by the real ones.
        model.editing().setVideoMaker(videos.maker());
        model.setMediaWork(media);
        model.browsing().show(video);
    }
    // A held encode would keep the model's media worker from ending.
    ~ClipScene() { media->release(); }

    // Valid once a video has been shown, and stands for the shown one as long as no other has been
    // made since.
    FakeOpenVideo& shown() { return *videos.made.last(); }
    // The video plays pieces of itself over the ranges; gives their ids.
    QList<QUuid> play(const QList<TimeRange>& ranges) {
        EditState edit;
        QList<QUuid> ids;
        for (const TimeRange& range : ranges) {
            // No file in the segment means a piece of the video itself; a piece inserted from
            // elsewhere carries a path.
            edit.segments.append(Segment{std::nullopt, range});
            ids.append(edit.segments.last().id);
        }
        model.editing().applyEdit(edit, video);
        return ids;
    }
    // Cuts the piece over the range as a clip and waits for it.
    [[nodiscard]] bool cut(const TimeRange& range) {
        model.editing().saveSegmentAsClip(play({range}).first());
        return drained(model);
    }
    // Reads the records from disk through a store of its own. Comparing them with the model's clip
    // list shows whether the two agree.
    QList<ClipRecord> recorded(const std::optional<QString>& destination = std::nullopt) const {
        SelectionStore store(opened.folder, destination.value_or(opened.liked));
        return store.clips().value();
    }
    QString inLiked(const QString& name) const { return opened.liked + "/" + name; }
    // std::get throws when the entry is of another kind, so this is only for entries known to be
    // clip changes.
    const ClipEdit& clipEdit(const Change& entry) const {
        return std::get<Change::Clips>(entry.kind).edit;
    }
    // Like undo() and redo(), gives true once the queue has run empty, which says nothing about
    // whether the change worked. A test for a failure therefore still verifies the result and then
    // looks at error().
    [[nodiscard]] bool runs(const Change& change) {
        model.changes().perform(change);
        return drained(model);
    }
    [[nodiscard]] bool undo() {
        model.changes().undo();
        return drained(model);
    }
    [[nodiscard]] bool redo() {
        model.changes().redo();
        return drained(model);
    }
    QString error() const { return model.view().errorMessage().value_or(QString()); }
    QString toast() const {
        return model.view().toast() ? model.view().toast()->message : QString();
    }
};

// Taken from the file as it lies on disk, to be set against the digest in a record.
QString digestOf(const QString& path) {
    return SelectionStore::digest(path).value();
}

// The records as the store keeps them apart from the source folder, which the store itself
// fills in when it saves a record.
QStringList described(const QList<ClipRecord>& clips) {
    QStringList lines;
    for (const ClipRecord& clip : clips)
        lines.append(QString("%1 %2 %3-%4 %5")
                         .arg(clip.sourceName, clip.fileName)
                         .arg(clip.start)
                         .arg(clip.end)
                         .arg(clip.digest));
    return lines;
}

QStringList fileNames(const QList<ClipRecord>& clips) {
    QStringList names;
    for (const ClipRecord& clip : clips)
        names.append(clip.fileName);
    return names;
}

// Names of what the home Trash holds.
QStringList trashed() {
    return fixtures::listNames(Trash::homeTrash() + "/files");
}

void emptyTrash() {
    QDir(Trash::homeTrash()).removeRecursively();
}

} // namespace

// Each test builds a ClipScene, asks for changes through the editing or the change queue, drains
// the queue and compares four things: the files in the destination, the records beside them, the
// model's clip list and the undo history. These must agree after a success, and after a failure as
// well.
class TestClipChanges : public QObject {
    Q_OBJECT
private slots:
    // Settings and the Trash outlive a ClipScene, so both are cleared before each test and each
    // data row.
    void init() {
        browse::clearSettings();
        emptyTrash();
    }
    void cuttingARangeTwiceGivesTwoNumberedClips();
    void aCutNeedsAPieceOfTheVideoItself();
    void undoOfAnEditedClipFailsAndKeepsIt();
    void redoCutsAgainAndTheHistoryFollows();
    void aFailedCutTakesBackTheClipsBeforeIt();
    void aFailedRemovalTakesBackTheNewClips();
    void aRemovalFailingAfterOthersKeepsWhatWent();
    void fileWithoutItsRecordGoesToTheTrash_data();
    void fileWithoutItsRecordGoesToTheTrash();
    void saveToFolderWritesIntoThatFolder();
    void saveToFolderAsksForTheFolder();
    void theClipListFollowsOnlyItsFolder();
    void exportsWriteTheEditAsAsked();
    void theFirstClipOrVideoShowsItsNewFolder_data();
    void theFirstClipOrVideoShowsItsNewFolder();
    void undoOfAWrittenVideoTrashesItWhileUnchanged();
};

void TestClipChanges::cuttingARangeTwiceGivesTwoNumberedClips() {
    ClipScene scene("Beach.mov");
    const QList<QUuid> pieces = scene.play({{0, 5}, {5, 12}, {12, 20}});
    // Called without an id, saveSegmentAsClip() takes the selected piece, here the middle one from
    // 5 to 12.
    scene.shown().selectSegment(pieces[1]);
    scene.model.editing().saveSegmentAsClip();
    // Asked for before the first cut has written its file, yet it must end with a name of its own.
    scene.model.editing().saveSegmentAsClip();
    QVERIFY(drained(scene.model));

    // Seconds 5 and 12 become 0.05 and 0.12 in the name, with a dot where the toast has a colon.
    // The second clip of the same range gets a 2 before the extension.
    const QStringList names{"Beach (0.05\u20130.12).mov", "Beach (0.05\u20130.12) 2.mov"};
    const QList<ClipRecord> records = scene.recorded();
    QCOMPARE(fileNames(records), names);
    for (const ClipRecord& clip : records) {
        QCOMPARE(clip.sourceName, QString("Beach.mov"));
        QCOMPARE(TimeRange(clip.start, clip.end), TimeRange(5, 12));
        QCOMPARE(clip.digest, digestOf(scene.inLiked(clip.fileName)));
    }
    // The model's list is compared with what a fresh store reads, so neither may run ahead of the
    // other.
    QCOMPARE(described(scene.model.editing().clipRecords()), described(records));
    QCOMPARE(described(scene.model.editing().clips(scene.video)), described(records));
    QVERIFY(scene.model.editing().clips(scene.opened.item("a.jpg")).isEmpty());
    // A clip is identified by its file name, and the newest one becomes the selected one.
    QCOMPARE(scene.model.editing().selectedClipID(), names[1]);
    QCOMPARE(scene.toast(), QString("Cut 0:05\u20130:12 \u00b7 in Liked"));
    QCOMPARE(scene.model.changes().undoTitle(), QString("Undo Cut"));
    // Two requests give two entries, so one undo takes back only the second clip.
    QCOMPARE(scene.model.changes().undoStack().size(), 2);

    // Undo takes the selected clip away with its selection.
    QVERIFY(scene.undo());
    QCOMPARE(scene.toast(), QString("Undid Cut"));
    QCOMPARE(fileNames(scene.model.editing().clipRecords()), QStringList{names[0]});
    QCOMPARE(scene.model.editing().selectedClipID(), std::nullopt);
    QVERIFY(trashed().contains(names[1]));
    scene.model.editing().selectClip(scene.model.editing().clipRecords().first());
    QCOMPARE(scene.model.editing().selectedClipID(), names[0]);
    scene.model.editing().selectClip(std::nullopt);
    QCOMPARE(scene.model.editing().selectedClipID(), std::nullopt);
}

void TestClipChanges::aCutNeedsAPieceOfTheVideoItself() {
    ClipScene scene("Beach.mov");
    scene.play({{0, 5}});
    browse::BeepCounter beeps;
    // No piece is selected and no id is given: the call does nothing and does not beep either.
    scene.model.editing().saveSegmentAsClip();
    QCOMPARE(beeps.count, 0);
    EditState inserted = scene.shown().edit();
    // This piece comes from a.jpg and not from the video, so cutting it is refused with a beep.
    inserted.segments.append(Segment{scene.opened.item("a.jpg"), {0, 3}});
    scene.model.editing().applyEdit(inserted, scene.video);
    scene.model.editing().saveSegmentAsClip(inserted.segments.last().id);
    QCOMPARE(beeps.count, 1);
    // The queue was not run in this test, so a step from either call would still be counted here.
    QCOMPARE(scene.model.changes().engine().pendingSteps(), 0);
}

// The clip and its record stay, and the cut leaves the history.
void TestClipChanges::undoOfAnEditedClipFailsAndKeepsIt() {
    ClipScene scene("Beach.mov");
    QVERIFY(scene.cut({5, 12}));
    const QString clip = scene.inLiked("Beach (0.05\u20130.12).mov");
    // The contents no longer fit the digest in the record, which is how the undo notices the edit.
    fixtures::writeFile(clip, "trimmed by hand");

    QVERIFY(scene.undo());
    QCOMPARE(scene.error(), changedCopy);
    QCOMPARE(fixtures::readFile(clip), QByteArray("trimmed by hand"));
    QCOMPARE(scene.recorded().size(), 1);
    // The failed undo drops its entry instead of moving it to the redo stack, so it can't be tried
    // a second time.
    QVERIFY(scene.model.changes().undoStack().isEmpty());
    QVERIFY(scene.model.changes().redoStack().isEmpty());
}

// A clip cut again has a digest of its own: every entry that names it must carry the new one, or
// its undo would find the clip changed.
void TestClipChanges::redoCutsAgainAndTheHistoryFollows() {
    ClipScene scene("Beach.mov");
    QVERIFY(scene.cut({5, 12}));
    const ClipRecord first = scene.recorded().first();
    // The lists of a ClipEdit are the clips to remove, the ranges to cut and the clips added. This
    // change only removes; the queue fills in the added ones of a change that cuts.
    QVERIFY(scene.runs(change(Change::Clips{ClipEdit{{first}, {}, {}, "Delete Clip"}},
                              scene.opened.folder, scene.video, scene.opened.liked)));
    QVERIFY(scene.recorded().isEmpty());
    QCOMPARE(scene.toast(), QString("Delete Clip"));

    // Undoing the deletion does not fetch the old file but cuts the range again. The name is the
    // same and the digest is not, since the media work does not write the same bytes twice.
    QVERIFY(scene.undo());
    const ClipRecord again = scene.recorded().value(0);
    QCOMPARE(again.fileName, first.fileName);
    QVERIFY(again.digest != first.digest);
    // The first cut still lies in the undo stack and named the old clip as added; it must now name
    // the new one.
    QCOMPARE(described(scene.clipEdit(scene.model.changes().undoStack().last()).added),
             described({again}));
    // The deletion has moved to the redo stack, and what it is to remove must be the new clip too.
    QCOMPARE(described(scene.clipEdit(scene.model.changes().redoStack().last()).remove),
             described({again}));

    // This undoes the first cut. It can only find its clip unchanged if the entry took over the
    // new digest, hence the check for no error.
    QVERIFY(scene.undo());
    QCOMPARE(scene.error(), QString());
    QVERIFY(!fileops::exists(scene.inLiked(first.fileName)));
    // Makes the third file for the same range. The deletion is still waiting to be redone, so its
    // record has to be replaced once more.
    QVERIFY(scene.redo());
    const ClipRecord third = scene.recorded().value(0);
    QCOMPARE(third.fileName, first.fileName);
    QCOMPARE(third.digest, digestOf(scene.inLiked(third.fileName)));
    QCOMPARE(described(scene.clipEdit(scene.model.changes().undoStack().last()).added),
             described({third}));
    QCOMPARE(described(scene.clipEdit(scene.model.changes().redoStack().last()).remove),
             described({third}));
    // Redoes the deletion against the third clip, which works only with the digest just carried
    // over.
    QVERIFY(scene.redo());
    QCOMPARE(scene.error(), QString());
    QVERIFY(scene.recorded().isEmpty());
}

void TestClipChanges::aFailedCutTakesBackTheClipsBeforeIt() {
    ClipScene scene("Beach.mov");
    // Makes the second encode fail, so the clip for 1 to 2 is already written when the one for 3
    // to 4 can't be made.
    scene.media->failing = 2;
    QVERIFY(scene.runs(change(Change::Clips{ClipEdit{{}, {{1, 2}, {3, 4}}, {}, "Cut"}},
                              scene.opened.folder, scene.video, scene.opened.liked)));
    QCOMPARE(scene.error(), QString("The clip couldn\u2019t be saved."));
    QCOMPARE(scene.toast(), QString());
    QVERIFY(scene.recorded().isEmpty());
    QVERIFY(!fileops::exists(scene.inLiked("Beach (0.01\u20130.02).mov")));
    // The clip taken back goes to the Trash and is not deleted outright.
    QVERIFY(trashed().contains("Beach (0.01\u20130.02).mov"));
    QVERIFY(scene.model.changes().undoStack().isEmpty());
    QVERIFY(scene.model.editing().clipRecords().isEmpty());
}

// A replacement cuts the new clips before it removes the old ones. If the removal is refused, the
// new clips have to go again, or both would be left.
void TestClipChanges::aFailedRemovalTakesBackTheNewClips() {
    ClipScene scene("Beach.mov");
    QVERIFY(scene.cut({5, 12}));
    const ClipRecord edited = scene.recorded().first();
    // Edited behind the record's back, so the removal in the next change must refuse it.
    fixtures::writeFile(scene.inLiked(edited.fileName), "edited");
    QVERIFY(scene.runs(change(Change::Clips{ClipEdit{{edited}, {{6, 7}}, {}, "Replace Clip"}},
                              scene.opened.folder, scene.video, scene.opened.liked)));
    QCOMPARE(scene.error(), changedCopy);
    QCOMPARE(fileNames(scene.recorded()), QStringList{edited.fileName});
    QVERIFY(!fileops::exists(scene.inLiked("Beach (0.06\u20130.07).mov")));
    // The one entry is the first cut; the failed replacement left none.
    QCOMPARE(scene.model.changes().undoStack().size(), 1);
}

// The run keeps what it removed and says what stopped it; its undo cuts back only that.
void TestClipChanges::aRemovalFailingAfterOthersKeepsWhatWent() {
    ClipScene scene("Beach.mov");
    QVERIFY(scene.runs(change(Change::Clips{ClipEdit{{}, {{1, 2}, {3, 4}}, {}, "Cut"}},
                              scene.opened.folder, scene.video, scene.opened.liked)));
    const QList<ClipRecord> made = scene.recorded();
    QCOMPARE(made.size(), 2);
    // The second clip is edited, so the first has already been removed when the removal fails.
    fixtures::writeFile(scene.inLiked(made[1].fileName), "edited");

    QVERIFY(scene.runs(change(Change::Clips{ClipEdit{made, {}, {}, "Delete Clips"}},
                              scene.opened.folder, scene.video, scene.opened.liked)));
    QCOMPARE(scene.error(), changedCopy);
    QCOMPARE(fileNames(scene.recorded()), QStringList{made[1].fileName});
    QCOMPARE(fileNames(scene.model.editing().clipRecords()), QStringList{made[1].fileName});
    // The change asked for both clips, but the entry in the history names only the one that went.
    // With both in it, the undo would cut a second copy of the clip that is still there.
    QCOMPARE(described(scene.clipEdit(scene.model.changes().undoStack().last()).remove),
             described({made[0]}));

    // Clears the message of the failed removal, so the check after the undo sees only what the
    // undo itself reports.
    scene.model.view().setErrorMessage(std::nullopt);
    QVERIFY(scene.undo());
    QCOMPARE(scene.error(), QString());
    // The first clip was recorded anew after the second, so the names are compared without regard
    // to their order.
    QCOMPARE(sorted(fileNames(scene.recorded())), sorted({made[0].fileName, made[1].fileName}));
}

// Both rows write the file and then fail at the step after it: saving the record for a clip,
// taking the digest for a video.
void TestClipChanges::fileWithoutItsRecordGoesToTheTrash_data() {
    QTest::addColumn<bool>("render");
    QTest::addColumn<QString>("name");
    QTest::newRow("clip whose record can't be written") << false << "Trip (0.01\u20130.02).mp4";
    QTest::newRow("video whose digest can't be taken") << true << "Trip (edited).mp4";
}

// No undo could reach a file the history does not name.
void TestClipChanges::fileWithoutItsRecordGoesToTheTrash() {
    QFETCH(bool, render);
    QFETCH(QString, name);
    ClipScene scene("Trip.mp4");
    if (render) {
        // The fake leaves a folder where the video should be, and no digest can be taken of that.
        scene.media->leavesFolder = true;
        scene.play({{0, 2}, {4, 6}});
        scene.model.editing().exportEdits();
    } else {
        // Puts text that is no record list where the store keeps its clips, so the clip is cut but
        // its record can't be added.
        fixtures::writeFile(scene.inLiked(SelectionStore::clipsFileName), "not records");
        scene.model.editing().saveSegmentAsClip(scene.play({{1, 2}}).first());
    }
    QVERIFY(drained(scene.model));
    // Only asks for some message, since the two rows fail for different reasons.
    QVERIFY(!scene.error().isEmpty());
    QVERIFY(!fileops::exists(scene.inLiked(name)));
    QVERIFY(trashed().contains(name));
    QVERIFY(scene.model.changes().undoStack().isEmpty());
}

void TestClipChanges::theFirstClipOrVideoShowsItsNewFolder_data() {
    QTest::addColumn<bool>("render");
    QTest::newRow("clip") << false;
    QTest::newRow("edited video") << true;
}

// The first clip or video into a destination makes its folder: the trees list its parent again,
// so that it shows there; a later one lists nothing again.
void TestClipChanges::theFirstClipOrVideoShowsItsNewFolder() {
    QFETCH(bool, render);
    ClipScene scene("Trip.mp4");
    // The scene starts with a Liked folder. rmdir removes it only while it is empty, which gives
    // the state before any first clip.
    QVERIFY(QDir().rmdir(scene.opened.liked));
    QSignalSpy listed(&scene.model, &GalleryModel::folderContentsChanged);
    // Used twice: the first call has to make the folder, the second finds it there. The range is
    // the same both times, so the second file gets a numbered name.
    const auto write = [&] {
        if (render) {
            scene.play({{0, 2}, {4, 6}});
            scene.model.editing().exportEdits();
        } else {
            scene.model.editing().saveSegmentAsClip(scene.play({{1, 2}}).first());
        }
        return drained(scene.model);
    };
    QVERIFY(write());
    QVERIFY2(scene.error().isEmpty(), qPrintable(scene.error()));
    QVERIFY(QFileInfo(scene.opened.liked).isDir());
    // Other folders may be announced as well. Only a signal whose first argument is the opened
    // folder, the parent of Liked, counts.
    const auto listedAgain = [&] {
        return std::ranges::any_of(listed, [&](const QList<QVariant>& arguments) {
            return arguments.value(0).toString() == scene.opened.folder;
        });
    };
    QVERIFY(listedAgain());
    // Forgets the signals of the first write, so that what follows is due to the second alone.
    listed.clear();
    QVERIFY(write());
    QVERIFY(!listedAgain());
}

// Into a folder that is not the destination: its own records, the list untouched.
void TestClipChanges::saveToFolderWritesIntoThatFolder() {
    ClipScene scene("Beach.mov");
    const QString other = scene.opened.root.filePath("Other");
    // The first range saved, 1 to 4, is not the selected one and leaves the selection alone. The
    // second, 1 to 3, is the selected one and clears it.
    scene.shown().setSelection(TimeRange{1, 3});
    scene.model.editing().saveToFolder({1, 4}, other);
    // Checked before the queue has run: the selection is dealt with when the clip is asked for,
    // not when it is written.
    QCOMPARE(scene.shown().selection(), std::optional(TimeRange{1, 3}));
    scene.model.editing().saveToFolder({1, 3}, other);
    QCOMPARE(scene.shown().selection(), std::nullopt);
    QVERIFY(drained(scene.model));

    const QList<ClipRecord> saved = scene.recorded(other);
    QCOMPARE(fileNames(saved),
             QStringList({"Beach (0.01\u20130.04).mov", "Beach (0.01\u20130.03).mov"}));
    // The other folder gets records with digests of its own, so an undo there can check its files
    // just as in Liked.
    QCOMPARE(saved[1].digest, digestOf(other + "/" + saved[1].fileName));
    // Nothing may show up in the records of Liked or in the model's list, which belong to the
    // shown folder and its destination.
    QVERIFY(scene.recorded().isEmpty());
    QVERIFY(scene.model.editing().clipRecords().isEmpty());
    QCOMPARE(scene.model.editing().selectedClipID(), std::nullopt);
    const std::optional<Toast> toast = scene.model.view().toast();
    QVERIFY(toast);
    QCOMPARE(toast->message, QString("Saved 0:01\u20130:03 to Other"));
    // The toast names the last clip saved and offers to reveal it, with its full path, as it lies
    // outside the shown folder.
    QCOMPARE(toast->action, Toast::Action::reveal(other + "/" + saved[1].fileName));
    QCOMPARE(scene.model.changes().undoTitle(), QString("Undo Save to Folder"));
}

void TestClipChanges::saveToFolderAsksForTheFolder() {
    ClipScene scene("Beach.mov");
    // Without a folder given, a panel asks for one. No answer is set yet, so this acts like a
    // cancelled panel and queues nothing.
    scene.model.editing().saveToFolder({1, 3});
    QCOMPARE(scene.dialogs.panels.size(), 1);
    const Dialogs::OpenPanel& panel = scene.dialogs.panels.first();
    QCOMPARE(panel.message,
             QString("The clip is saved to this folder. The video itself stays where it is."));
    QCOMPARE(panel.prompt, QString("Save Here"));
    QVERIFY(panel.chooseFolders && !panel.chooseFiles && panel.canCreateFolders);
    QCOMPARE(panel.startFolder, scene.opened.folder);
    QCOMPARE(scene.model.changes().engine().pendingSteps(), 0);

    // While a scan is running the call must not even ask; the count of panels stays at one.
    scene.model.browsing().setScanning(true);
    scene.model.editing().saveToFolder({1, 3});
    QCOMPARE(scene.dialogs.panels.size(), 1);
    scene.model.browsing().setScanning(false);

    const QString other = scene.opened.root.filePath("Other");
    // With an answer set, the same call goes on into the chosen folder.
    scene.dialogs.answer = {other};
    scene.model.editing().saveToFolder({1, 3});
    QVERIFY(drained(scene.model));
    QCOMPARE(fileNames(scene.recorded(other)), QStringList{"Beach (0.01\u20130.03).mov"});
}

// A run that ends after another folder was opened writes its clips but leaves that folder's list.
void TestClipChanges::theClipListFollowsOnlyItsFolder() {
    // Held, so the encode waits for release() and the folder can be changed in the middle of the
    // run.
    ClipScene scene("Beach.mov", true);
    scene.model.editing().saveSegmentAsClip(scene.play({{5, 12}}).first());
    // Waits until the encode has really begun. Switching folders before that would test a queued
    // step and not a running one.
    QTRY_COMPARE(scene.media->started(), 1);
    QCOMPARE(scene.toast(), QString("Cutting\u2026"));
    scene.model.browsing().setFolder(scene.opened.root.path());
    scene.media->release();
    QVERIFY(drained(scene.model));
    // The clip was recorded in the destination it was asked for, not in one belonging to the
    // folder opened since.
    QCOMPARE(scene.recorded().size(), 1);
    QVERIFY(scene.model.editing().clipRecords().isEmpty());
    QCOMPARE(scene.model.editing().selectedClipID(), std::nullopt);
}

// What is written is the edit when it was asked for; an edit as the file is writes nothing.
void TestClipChanges::exportsWriteTheEditAsAsked() {
    ClipScene scene("Trip.mp4", true);
    // An edit that covers the whole video is the file as it is, so the export queues no step.
    scene.model.editing().applyEdit(EditState::whole(scene.shown().sourceDuration()), scene.video);
    scene.model.editing().exportEdits();
    QCOMPARE(scene.model.changes().engine().pendingSteps(), 0);

    scene.play({{0, 2}, {4, 6}});
    // Kept to compare with what the media work is given later, after the shown edit has changed.
    const EditState asked = scene.shown().edit();
    scene.shown().setSelection(TimeRange{4, 5});
    scene.model.editing().exportEdits();
    // The export clears the selection at once, before anything is written.
    QCOMPARE(scene.shown().selection(), std::nullopt);
    QTRY_COMPARE(scene.media->started(), 1);
    QCOMPARE(scene.toast(), QString("Making the video\u2026"));
    // Changes the edit while the first render is held. If the step read the edit only when it runs
    // or ends, the first video would come out trimmed from 1 to 3.
    scene.model.editing().commitEdit(EditState{{Segment{std::nullopt, {1, 3}}}}, "Trim");
    const EditState later = scene.shown().edit();
    // Queued behind the held render; release() then lets both finish in turn.
    scene.model.editing().exportEdits();
    scene.media->release();
    QVERIFY(drained(scene.model));

    QCOMPARE(scene.media->rendered(), QList<EditState>({asked, later}));
    QStringList outputs;
    // Entries of other kinds are passed over. The stack runs from the oldest to the newest, so the
    // outputs come in the order they were asked for.
    for (const Change& entry : scene.model.changes().undoStack()) {
        if (const auto* written = std::get_if<Change::Render>(&entry.kind)) {
            QCOMPARE(written->name, QString("Export Video"));
            QCOMPARE(written->digest, digestOf(written->output.value()));
            outputs.append(written->output.value());
        }
    }
    // Both exports have the same source, so the second one gets a number.
    QCOMPARE(outputs, QStringList({scene.inLiked("Trip (edited).mp4"),
                                   scene.inLiked("Trip (edited) 2.mp4")}));
    // The newest entry is the second export and not the trim: it entered the history when it
    // finished.
    QCOMPARE(scene.model.changes().undoTitle(), QString("Undo Export Video"));
    const std::optional<Toast> toast = scene.model.view().toast();
    QVERIFY(toast);
    QCOMPARE(toast->message, QString("Saved \u201cTrip (edited) 2.mp4\u201d to Liked"));
    QCOMPARE(toast->action, Toast::Action::reveal(outputs[1]));
}

void TestClipChanges::undoOfAWrittenVideoTrashesItWhileUnchanged() {
    ClipScene scene("Trip.mp4");
    scene.play({{0, 2}, {4, 6}});
    scene.model.editing().exportEdits();
    QVERIFY(drained(scene.model));
    const QString output = scene.inLiked("Trip (edited).mp4");
    QVERIFY(fileops::exists(output));

    QVERIFY(scene.undo());
    QCOMPARE(scene.toast(), QString("Removed the edited video"));
    QVERIFY(!fileops::exists(output));
    // An exact list, so the undo put nothing else into the Trash.
    QCOMPARE(trashed(), QStringList{"Trip (edited).mp4"});

    // Gone by the user's hand: the undo has nothing to remove and still goes through.
    QVERIFY(scene.redo());
    QVERIFY(fileops::exists(output));
    QVERIFY(QFile::remove(output));
    QVERIFY(scene.undo());
    QCOMPARE(scene.error(), QString());
    QCOMPARE(scene.toast(), QString("Removed the edited video"));

    // Makes the video a third time, now to be changed by hand instead of removed.
    QVERIFY(scene.redo());
    fixtures::writeFile(output, "retouched");
    QVERIFY(scene.undo());
    // Unlike a missing file, a changed one stops the undo: the file stays as the user left it and
    // the entry leaves the history.
    QCOMPARE(scene.error(), changedCopy);
    QCOMPARE(fixtures::readFile(output), QByteArray("retouched"));
    QVERIFY(scene.model.changes().undoStack().isEmpty());
}

MORVANE_TEST_MAIN(TestClipChanges)
#include "test_clip_changes.moc"
