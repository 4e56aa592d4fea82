#include "browse_fixtures.h"
#include "fake_open_video.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/video_editing.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

EditState editOf(const QStringList& files, bool soundOff = false) {
    EditState edit;
    // Ids by position, so that the same files make equal edits.
    for (const QString& file : files)
        edit.segments.append(
            Segment{file,
                    {0, 1},
                    std::nullopt,
                    QUuid::createUuidV5(QUuid(), QString::number(edit.segments.size()))});
    edit.videoSoundOff = soundOff;
    return edit;
}

// A folder with a photo and two videos, listed in a model whose video layer is the fake; the
// first video is shown.
struct OpenedVideo {
    QTemporaryDir dir;
    QStringList items = browse::makeItems(dir.path(), {"a.jpg", "v.mp4", "w.mp4"});
    FakeVideoLayer videos;
    GalleryModel model;

    OpenedVideo() {
        model.editing().setVideoMaker(videos.maker());
        model.browsing().setFolder(dir.path());
        model.browsing().setImages(items);
        model.browsing().show(items[1]);
    }
    FakeOpenVideo& video() { return *videos.made.last(); }
};

} // namespace

class TestVideoEditing : public QObject {
    Q_OBJECT
private slots:
    void init() { browse::clearSettings(); }
    void undoAndRedoReachThePlayingVideo();
    void undoOfAVideoNotShownComesBackWithIt();
    void editThatChangesNothingOnlyBeeps_data();
    void editThatChangesNothingOnlyBeeps();
    void movedFileReachesThePlayingEdit();
    void videoChangesAreModelChanges();
    void playheadReachesViewsOncePerFrame();
};

// The model's record is the one owner: each state it takes is the state the video plays.
void TestVideoEditing::undoAndRedoReachThePlayingVideo() {
    OpenedVideo opened;
    const EditState whole = opened.video().edit();
    const EditState split = editOf({opened.items[1], opened.items[1]});
    const EditState trimmed = editOf({opened.items[1]}, true);

    opened.model.editing().commitEdit(split, "Split");
    opened.model.editing().commitEdit(trimmed, "Trim");
    QCOMPARE(opened.model.changes().undoTitle(), QString("Undo Trim"));
    opened.model.changes().undo();
    opened.model.changes().undo();
    QCOMPARE(opened.model.changes().redoTitle(), QString("Redo Split"));
    opened.model.changes().redo();

    QCOMPARE(opened.video().applied(), (QList<EditState>{split, trimmed, split, whole, split}));
    QCOMPARE(opened.model.editing().sequence(opened.items[1]), split);
    QCOMPARE(opened.model.changes().undoTitle(), QString("Undo Split"));
    QCOMPARE(opened.model.changes().redoTitle(), QString("Redo Trim"));
}

void TestVideoEditing::undoOfAVideoNotShownComesBackWithIt() {
    OpenedVideo opened;
    const EditState whole = opened.video().edit();
    opened.model.editing().commitEdit(editOf({opened.items[2]}), "Add Video");
    opened.model.browsing().show(opened.items[2]);
    FakeOpenVideo& other = opened.video();

    opened.model.changes().undo();
    QVERIFY(other.applied().isEmpty());
    QCOMPARE(opened.model.editing().sequence(opened.items[1]), whole);
    opened.model.browsing().show(opened.items[1]);
    QCOMPARE(opened.video().madeWith(), whole);
}

void TestVideoEditing::editThatChangesNothingOnlyBeeps_data() {
    QTest::addColumn<bool>("empty");
    QTest::newRow("the same edit") << false;
    QTest::newRow("no segment left") << true;
}

void TestVideoEditing::editThatChangesNothingOnlyBeeps() {
    QFETCH(bool, empty);
    OpenedVideo opened;
    browse::BeepCounter beeps;
    opened.model.editing().commitEdit(empty ? EditState{} : opened.video().edit(), "Split");
    QCOMPARE(beeps.count, 1);
    QVERIFY(opened.video().applied().isEmpty());
    QVERIFY(opened.model.changes().undoStack().isEmpty());
    QVERIFY(!opened.model.editing().sequence(opened.items[1]));
}

void TestVideoEditing::movedFileReachesThePlayingEdit() {
    OpenedVideo opened;
    opened.model.editing().commitEdit(editOf({opened.items[1], opened.items[2]}), "Add Video");
    const QString moved = opened.dir.filePath("x.mp4");
    opened.model.editing().remapSequences(opened.items[2], moved);
    QCOMPARE(opened.video().applied().size(), 2);
    QCOMPARE(opened.video().applied().last(), editOf({opened.items[1], moved}));

    // An edit that does not name the moved file is not played again.
    opened.model.editing().remapSequences(opened.dir.filePath("y.mp4"), moved);
    QCOMPARE(opened.video().applied().size(), 2);
}

// The video's own values reach views through the model's notice; once the video is dropped,
// nothing of it does.
void TestVideoEditing::videoChangesAreModelChanges() {
    OpenedVideo opened;
    FakeOpenVideo& first = opened.video();
    QSignalSpy changes(&opened.model, &GalleryModel::willChange);
    first.play();
    first.selectSegment(QUuid::createUuid());
    QCOMPARE(changes.size(), 2);

    opened.model.browsing().show(opened.items[0]);
    QVERIFY(first.tornDown());
    changes.clear();
    first.setCutStart(2.0);
    QCOMPARE(changes.size(), 0);
}

void TestVideoEditing::playheadReachesViewsOncePerFrame() {
    testing::ManualClock clock;
    OpenedVideo opened;
    QSignalSpy sent(&opened.model.editing(), &VideoEditing::playheadChanged);
    QSignalSpy changes(&opened.model, &GalleryModel::willChange);
    const auto lastSent = [&sent] { return sent.last().first().toDouble(); };

    // The first move goes out at once; the rest of its frame is folded into one send at the
    // frame's end, with the playhead as it is then.
    opened.video().movePlayhead(1.0);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(lastSent(), 1.0);
    clock.advance(5ms);
    opened.video().movePlayhead(1.1);
    opened.video().movePlayhead(1.2);
    clock.advance(10ms);
    QCOMPARE(sent.size(), 1);
    clock.advance(1ms);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(lastSent(), 1.2);

    // Thirty moves a second pass unfolded; a hundred and twenty come out at the frame rate.
    for (int move = 0; move < 30; ++move) {
        opened.video().movePlayhead(2 + move / 30.0);
        clock.advance(33ms);
    }
    QCOMPARE(sent.size(), 32);
    for (int move = 0; move < 120; ++move) {
        opened.video().movePlayhead(3 + move / 120.0);
        clock.advance(8ms);
    }
    QVERIFY(sent.size() <= 32 + 61);
    QVERIFY(sent.size() >= 32 + 59);
    QCOMPARE(changes.size(), 0);

    // A send due when the video goes carries nothing.
    clock.advance(100ms);
    opened.video().movePlayhead(5);
    opened.video().movePlayhead(6);
    const qsizetype before = sent.size();
    opened.model.browsing().show(opened.items[0]);
    clock.advance(20ms);
    QCOMPARE(sent.size(), before);
}

MORVANE_TEST_MAIN(TestVideoEditing)
#include "test_video_editing.moc"
