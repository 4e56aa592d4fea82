// Clips and edited videos written through the video layer's media work: the encode runs on a
// worker of its own while the file queue and the window stay free, the change queue stays
// serial, and commands refused meanwhile say why.
#include "browse_fixtures.h"
#include "change_fixtures.h"
#include "core/preference.h"
#include "fake_media_work.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "platform/settings.h"
#include "support/test_home.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QThread>

using namespace changefixtures;

namespace {

// Shared by the tests that expect a refusal. It must match the toast to the letter, including the
// typographic apostrophe.
const QString writingMessage = "A video is being written. Try again when it\u2019s done.";

// The thread a file queue job ran on, once it has run.
QCoro::Task<QThread*> fileThread(GalleryModel& model) {
    // The explicit return type turns the bare thread pointer into the Result that is awaited and
    // unpacked below.
    auto work = model.changes().fileQueue().run(
        []() -> Result<QThread*> { return QThread::currentThread(); });
    // Resumes only after the queue has run the job. If an encode occupied the file queue, the
    // caller would be stuck waiting here.
    const Result<QThread*> ran = co_await work;
    co_return *ran;
}

// Output and digest start out unset; once the change has run, the copy on the undo stack has them
// filled in.
Change render(const OpenedFolder& opened, const QString& video) {
    return change(Change::Render{EditState{}, "Export Video", std::nullopt, std::nullopt},
                  opened.folder, opened.item(video), opened.liked);
}

// Each range becomes one clip, and its bounds go into the file name: 1 to 2 gives "v
// (0.01–0.02).mp4".
Change clips(const OpenedFolder& opened, const QString& video, QList<TimeRange> ranges) {
    return change(Change::Clips{ClipEdit{{}, std::move(ranges), {}, "Save Clips"}}, opened.folder,
                  opened.item(video), opened.liked);
}

} // namespace

class TestMediaWork : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so the precise clips setting that one test switches on does not reach
    // another.
    void init() { browse::clearSettings(); }
    void longEncodeLeavesTheFileQueueFree();
    void commandsRefusedWhileBusySayWhyOnlyForAVideo();
    void clipsAreCutAndTakenBack();
    void withoutMediaWorkVideoChangesAreRefused_data();
    void withoutMediaWorkVideoChangesAreRefused();
};

void TestMediaWork::longEncodeLeavesTheFileQueueFree() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "v.mp4"});
    auto media = std::make_shared<FakeMediaWork>(true);
    // A failed check returns from the test at once, and the held encode would then never end. The
    // guard is declared after the model, so it lets the encode go before the model is destroyed.
    const auto releaseAtEnd = qScopeGuard([&media] { media->release(); });
    model.setMediaWork(media);
    browse::BeepCounter beeps;

    model.changes().perform(render(opened, "v.mp4"));
    // The encode starts on another thread, so the test waits until it is under way; from here it
    // stays held until release().
    QTRY_COMPARE(media->started(), 1);

    // The file queue and the read queue answer while the video is being written.
    QThread* const files = QCoro::waitFor(fileThread(model));
    QVERIFY(files);
    // The file queue has a thread of its own, neither the encoder's nor the one running the test.
    QVERIFY(files != media->thread());
    QVERIFY(files != QThread::currentThread());

    // Trash is refused, and says why.
    model.trash(opened.item("a.jpg"));
    QCOMPARE(beeps.count, 1);
    QVERIFY(model.view().toast());
    QCOMPARE(model.view().toast()->message, writingMessage);

    // A like waits behind the video: one video is written at a time, and changes keep order.
    model.likes().selectCurrent();
    // The two steps are the held video and the like behind it. The refused trash added none, and
    // the like has not touched the disk yet.
    QCOMPARE(model.changes().engine().pendingSteps(), 2);
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList());

    media->release();
    QVERIFY(drained(model));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList{"a.jpg"});
    // The trash was dropped, not postponed: the file is still there after all pending work is
    // done.
    QVERIFY(fileops::exists(opened.item("a.jpg")));
    // Changes enter the history in the order they ran, so the video is first and the like second.
    QCOMPARE(model.changes().undoStack().size(), 2);
    const auto* written = std::get_if<Change::Render>(&model.changes().undoStack().first().kind);
    QVERIFY(written && written->output && written->digest);
    QCOMPARE(*written->output, opened.liked + "/v (edited).mp4");
    QVERIFY(fixtures::readFile(*written->output).startsWith("edited"));
    // The digest kept with the change must describe the finished file on disk, so it is computed
    // again from that file.
    QCOMPARE(*written->digest, SelectionStore::digest(*written->output).value());
    QVERIFY(!model.view().errorMessage());
}

// The same refusal is silent while only short changes are pending.
void TestMediaWork::commandsRefusedWhileBusySayWhyOnlyForAVideo() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "v.mp4"});
    auto media = std::make_shared<FakeMediaWork>(true);
    const auto releaseAtEnd = qScopeGuard([&media] { media->release(); });
    model.setMediaWork(media);
    browse::BeepCounter beeps;

    // The trash follows the like with no wait between them, so it meets a short change still
    // pending, and no beep may come of it.
    model.likes().selectCurrent();
    model.trash(opened.item("b.jpg"));
    QCOMPARE(beeps.count, 0);
    QVERIFY(drained(model));

    model.changes().perform(render(opened, "v.mp4"));
    QTRY_COMPARE(media->started(), 1);
    // With two items selected, the like command applies to both. It and the move below are
    // refused, each with a beep of its own, hence the count of 2.
    model.browsing().setSelection({opened.item("a.jpg"), opened.item("b.jpg")});
    model.likes().toggleLike();
    QVERIFY(!model.files().moveFiles({opened.item("b.jpg")}, opened.liked));
    QCOMPARE(beeps.count, 2);
    QCOMPARE(model.view().toast()->message, writingMessage);
    // Only the video is pending; refused commands leave nothing in the queue.
    QCOMPARE(model.changes().engine().pendingSteps(), 1);
    media->release();
    QVERIFY(drained(model));
}

void TestMediaWork::clipsAreCutAndTakenBack() {
    GalleryModel model;
    OpenedFolder opened(model, {"v.mp4"});
    auto media = std::make_shared<FakeMediaWork>();
    model.setMediaWork(media);
    // Opens a new store on each call, so it sees the records on disk and not what the model
    // remembers. Sorting makes the comparison independent of the order they are stored in.
    const auto clipNames = [&opened] {
        SelectionStore store(opened.folder, opened.liked);
        const QList<ClipRecord> recorded = store.clips().value();
        QStringList names;
        for (const ClipRecord& clip : recorded)
            names.append(clip.fileName);
        return sorted(names);
    };
    const QStringList made{"v (0.01\u20130.02).mp4", "v (0.03\u20130.05).mp4"};

    model.changes().perform(clips(opened, "v.mp4", {{1, 2}, {3, 5}}));
    QVERIFY(drained(model));
    QVERIFY(!model.view().errorMessage());
    QCOMPARE(clipNames(), made);
    // The second name belongs to the range 3 to 5, and the fake writes the start of the range into
    // the file, so this ties name and content together.
    QVERIFY(fixtures::readFile(opened.liked + "/" + made[1]).startsWith("clip 0.03"));
    // The editing side gets the new records some time after the change itself is done.
    QTRY_COMPARE(model.editing().clipRecords().size(), 2);

    // Undo has to take back both the records and the clip files.
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(clipNames(), QStringList());
    QVERIFY(!fileops::exists(opened.liked + "/" + made[0]));
    // The setting of the moment decides how a clip is cut.
    Settings::current().setValue(Preference::preciseClips, true);
    // Redo cuts the clips anew instead of bringing old files back, which shows in the changed
    // content under unchanged names.
    model.changes().redo();
    QVERIFY(drained(model));
    QCOMPARE(clipNames(), made);
    QVERIFY(fixtures::readFile(opened.liked + "/" + made[1]).startsWith("precise clip 0.03"));
    // Two ranges cut twice make four pieces of work; the undo in between starts none.
    QCOMPARE(media->started(), 4);
}

void TestMediaWork::withoutMediaWorkVideoChangesAreRefused_data() {
    QTest::addColumn<bool>("clip");
    QTest::newRow("edited video") << false;
    QTest::newRow("clip") << true;
}

// Leaves out setMediaWork(), so the model has nothing to write videos with.
void TestMediaWork::withoutMediaWorkVideoChangesAreRefused() {
    QFETCH(bool, clip);
    GalleryModel model;
    OpenedFolder opened(model, {"v.mp4"});
    model.changes().perform(clip ? clips(opened, "v.mp4", {{1, 2}}) : render(opened, "v.mp4"));
    // The change is accepted into the queue and fails there, so its outcome can be checked only
    // once the queue is empty.
    QVERIFY(drained(model));
    QCOMPARE(model.view().errorMessage(), QString("Video edits can\u2019t be made here."));
    // A failed change must not become undoable, nor leave a partial file in the liked folder.
    QVERIFY(model.changes().undoStack().isEmpty());
    QCOMPARE(fixtures::listNames(opened.liked), QStringList());
}

MORVANE_TEST_MAIN(TestMediaWork)
#include "test_media_work.moc"
