/*
 * Drives the track editor's audio lane with mouse and context-menu events sent straight to its
 * widgets, then checks both sides of the result: the edit the model holds and the geometry,
 * previews and menus the editor gives. Every test builds its own Lane, puts clips on it with
 * add(), and finds them again by id, in the edit through clip() and on screen through block().
 * Event positions are in points, so times go through pointsPerSecond() first. Changes reach the
 * views through queued events, which is why the helpers settle before a test reads a block or a
 * handle again.
 */
#include "editing_fixture.h"
#include "model/changes.h"
#include "model/projects.h"
#include "mouse_events.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "ui/editor/audio_menus.h"
#include "ui/editor/icon_button.h"
#include "ui/editor/mute_column.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QProcess>
#include <QVBoxLayout>

#include <functional>

// The audio lane of the track editor: its clips on their rows, the editor's height following
// them, the move and handle drags and their one model call, the menus and the mute column.
namespace {

// The positions in the tests count on this length: a 10 s clip from 95 s must run past the end,
// and 70 to 80 s must still lie inside.
constexpr double longVideo = 100;

// The lane's editor on a 100 s video, with clips put on the lane as one edit each.
struct Lane : Editing {
    // Shown from the start, so the editor has its geometry and has finished revealing before the
    // first block is read.
    explicit Lane(FrameWorkers& workers) : Editing(workers, true, longVideo) {}

    // The returned copy is good for its id and for what the clip was when added; later values must
    // be read through clip(). The song is only a path in the temporary folder: nothing here writes
    // the file.
    AudioClip add(double start, double length, float volume = 1) {
        AudioClip clip{dir.filePath(QStringLiteral("song.m4a")), {0, length}, start, volume};
        // The function gets a copy of the state and hands back the changed one, which makes the
        // addition a single step that one undo takes away.
        model.editing().editState(QStringLiteral("Add Audio"), [&](EditState edit) {
            edit.audio.append(clip);
            return std::optional(edit);
        });
        settle();
        return clip;
    }
    // Reads the edit anew at each call, so it shows what a drag, a menu or an undo left behind.
    AudioClip clip(const QUuid& id) {
        for (const AudioClip& clip : video().edit().audio) {
            if (clip.id == id)
                return clip;
        }
        // An id that an undo or a deletion took away gives a default clip, and the comparison that
        // follows works on default values.
        return {};
    }
    // The block as the editor lays it out now. A move, another clip or a new row can shift it, so
    // tests ask again before each new press.
    TrackEditor::LaneBlock block(const QUuid& id) const {
        for (const TrackEditor::LaneBlock& block : editor->laneBlocks()) {
            if (block.clip.id == id)
                return block;
        }
        return {};
    }
    // Adding a clip counts as a step too, so tests compare with a count taken after their setup
    // and not with zero.
    qsizetype steps() const { return model.changes().undoStack().size(); }
    double pointsPerSecond() const { return editor->layout().pointsPerSecond; }

    // Presses at from, moves through each offset and releases at the last.
    void drag(QPointF from, std::initializer_list<QPointF> offsets) {
        mouse(*editor, QEvent::MouseButtonPress, from);
        // With no offsets this stays at the press, which turns drag() into a plain click.
        QPointF at = from;
        // Offsets count from the press and not from the move before: 10 then 20 ends 20 points
        // away, not 30.
        for (const QPointF offset : offsets)
            mouse(*editor, QEvent::MouseMove, at = from + offset);
        mouse(*editor, QEvent::MouseButtonRelease, at);
        settle();
    }
    // The menu a right-click at at opens.
    QMenu* rightClick(QPointF at) {
        // Menus closed before are gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A context menu event takes whole points, so the position is rounded.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(),
                                editor->mapToGlobal(at.toPoint()));
        QCoreApplication::sendEvent(editor, &event);
        // The first menu that is a direct child of the editor is taken, so one still waiting for
        // its deletion would be returned in place of the new one. Null when the click opened none.
        return editor->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

// Collects the regions a widget paints once the probe holds.
class PaintSpy final : public QObject {
public:
    // Watches as an event filter, so it must not outlive what the probe refers to; declared after
    // the lane, it goes first.
    PaintSpy(QWidget& widget, std::function<bool()> probe) : m_probe(std::move(probe)) {
        widget.installEventFilter(this);
    }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The filter runs before the widget handles the event, so the probe tells what was known
        // as that paint began.
        if (event->type() == QEvent::Paint && m_probe())
            regions.append(static_cast<QPaintEvent*>(event)->region());
        // False passes the event on: the widget still paints.
        return false;
    }

private:
    std::function<bool()> m_probe;
};

// Separators become "-", so one list comparison covers the entries, their order and their
// grouping.
QStringList titles(const QMenu* menu) {
    QStringList made;
    for (const QAction* action : menu->actions())
        made.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return made;
}

// Null both when no entry has the title and when the entry has no menu of its own.
QMenu* submenu(const QMenu* menu, const QString& title) {
    for (const QAction* action : menu->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// The titles of the items that carry the check mark.
QStringList checked(const QMenu* menu) {
    QStringList made;
    // The mark is read from the symbol property the menus set on their actions, not from
    // QAction::isChecked().
    for (const QAction* action : menu->actions()) {
        if (action->property(AudioMenus::symbolProperty).toString() == "checkmark")
            made.append(action->text());
    }
    return made;
}

} // namespace

class TestAudioLane : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and before each row of its data, so no row starts from
    // the settings of the one before.
    void init() { browse::clearSettings(); }
    void aClipPastTheEndIsDrawnToTheEnd();
    void overlappingClipsMakeTheEditorTaller();
    void aLaidOutEditorGrowsWithItsRows();
    void aWaveArrivingRepaintsTheLane();
    void aDragMovesPastThreePointsWithOneStep_data();
    void aDragMovesPastThreePointsWithOneStep();
    void aMoveSnapsAndStaysInTheVideo_data();
    void aMoveSnapsAndStaysInTheVideo();
    void theHandlesSetFadesAndVolumeOnRelease_data();
    void theHandlesSetFadesAndVolumeOnRelease();
    void aClickBesideTheClipsDeselects();
    void anUndoDuringADragIsWhatItGoesOnFrom();
    void theLabelStaysReadableOverTheVolumeLine();
    void theClipMenuChecksOnlyExactPresets_data();
    void theClipMenuChecksOnlyExactPresets();
    void theClipMenuCallsTheModel();
    void anEmptyLaneShowsThePlaceholderAndItsMenu();
    void whileDetachedTheVideoSoundCannotBeSwitched();
    void theMuteButtonsSwitchTheSound();

private:
    // Shared by the tests and outlives each Lane, whose frames and services are made with it.
    FrameWorkers m_workers{2};
};

void TestAudioLane::aClipPastTheEndIsDrawnToTheEnd() {
    Lane lane(m_workers);
    // Runs to 105 s in a video of 100, so only half of its ten seconds can be drawn.
    const AudioClip clip = lane.add(95, 10);
    const TrackEditor::LaneBlock block = lane.block(clip.id);
    const double pps = lane.pointsPerSecond();
    QCOMPARE(block.rect.left(), track::edgeRoom + 95 * pps);
    QCOMPARE(block.rect.right(), track::edgeRoom + 100 * pps);
    QCOMPARE(block.rect.top(), track::laneTop);
    // Its fades and handles follow the five seconds shown.
    QCOMPARE(block.span.scale, 5 * pps / 5);
}

void TestAudioLane::overlappingClipsMakeTheEditorTaller() {
    Lane lane(m_workers);
    const int oneRow = lane.editor->sizeHint().height();
    const AudioClip a = lane.add(0, 10);
    lane.add(5, 10);
    // Starts exactly where the first clip ends. Touching is no overlap, so it goes back to the
    // first row, while the clip from 5 to 15 s needs the second.
    const AudioClip c = lane.add(10, 10);
    // A further row adds 31 points, which leaves 28 of these 59 for the first.
    QCOMPARE(lane.editor->laneRect().height(), 59.0);
    QCOMPARE(lane.editor->sizeHint().height(), oneRow + 31);
    QCOMPARE(lane.block(c.id).rect.top(), lane.block(a.id).rect.top());

    // Dragged over both others, a clip takes a third row until the drag ends.
    const QPointF grip = lane.block(c.id).rect.center();
    mouse(*lane.editor, QEvent::MouseButtonPress, grip);
    // Seven seconds back puts the held clip at 3 to 13 s. Between 5 and 10 s all three then
    // overlap, which two rows cannot hold.
    mouse(*lane.editor, QEvent::MouseMove, grip - QPointF(7 * lane.pointsPerSecond(), 0));
    QCOMPARE(lane.editor->laneRows().count, 3);
    QCOMPARE(lane.editor->sizeHint().height(), oneRow + 62);
    // Back at the grip before the release, so the drag ends where it began and the rows go back to
    // two.
    mouse(*lane.editor, QEvent::MouseMove, grip);
    mouse(*lane.editor, QEvent::MouseButtonRelease, grip);
    QCOMPARE(lane.editor->laneRows().count, 2);
}

void TestAudioLane::aLaidOutEditorGrowsWithItsRows() {
    Lane lane(m_workers);
    auto* column = new QVBoxLayout(&lane.host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lane.editor);
    // The stretch takes the spare height of the host; without it the editor would be given that
    // too, and its height would say nothing about its rows.
    column->addStretch();
    const int oneRow = int(track::height(1)) + TrackEditor::overhang.bottom();
    QTRY_COMPARE(lane.editor->height(), oneRow);
    lane.add(0, 10);
    lane.add(5, 10);
    // Tried repeatedly, since a layout answers a changed size hint only when its queued request is
    // handled.
    QTRY_COMPARE(lane.editor->height(), oneRow + 31);
    lane.model.changes().undo();
    QTRY_COMPARE(lane.editor->height(), oneRow);
}

void TestAudioLane::aWaveArrivingRepaintsTheLane() {
    Lane lane(m_workers);
    const QString song = lane.dir.filePath(QStringLiteral("tone.m4a"));
    // Needs ffmpeg on the path: when it cannot be started, execute() gives a negative code and the
    // test fails here.
    QCOMPARE(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                          "sine=frequency=440:duration=3", "-c:a", "aac", song}),
             0);
    // Only what is painted once the wave is known counts: the first paint asks for it, and
    // the wave's arrival must bring another.
    PaintSpy spy(*lane.editor, [&] { return lane.waveforms.wave(song).has_value(); });
    // The spy is already in place, so no paint from the clip's arrival on is missed.
    const AudioClip clip = lane.add(10, 3);
    // add() names a song that does not exist, so the real tone is put under the same clip, whose
    // id and place stay.
    lane.model.editing().editState(QStringLiteral("Swap"), [&](EditState edit) {
        edit.audio.first().url = song;
        return std::optional(edit);
    });
    const QRect block = lane.block(clip.id).rect.toRect();
    // Only a paint that touches the clip's block counts, so a redraw of some other part of the
    // editor alone does not pass.
    QTRY_VERIFY(std::any_of(spy.regions.begin(), spy.regions.end(),
                            [&](const QRegion& region) { return region.intersects(block); }));
}

void TestAudioLane::aDragMovesPastThreePointsWithOneStep_data() {
    // Distances from the press in points. At 100 s the track has about 6.7 points a second, so
    // 0.05 points is some 0.0075 s.
    QTest::addColumn<QList<double>>("moves");
    QTest::addColumn<bool>("moved");
    QTest::newRow("two points only select") << QList<double>{1, 2} << false;
    QTest::newRow("four points move") << QList<double>{2, 4} << true;
    QTest::newRow("a long drag is one step") << QList<double>{10, 40, 80, 60} << true;
    // Once moving, coming back within a hundredth of a second lands nowhere.
    QTest::newRow("back to where it was") << QList<double>{20, 0.05} << false;
}

void TestAudioLane::aDragMovesPastThreePointsWithOneStep() {
    QFETCH(QList<double>, moves);
    QFETCH(bool, moved);
    Lane lane(m_workers);
    const AudioClip clip = lane.add(30, 10);
    // Deselected first, so the selection checked at the end can only come from the press.
    lane.video().selectAudio(std::nullopt);
    const qsizetype steps = lane.steps();
    const QPointF from = lane.block(clip.id).rect.center();
    mouse(*lane.editor, QEvent::MouseButtonPress, from);
    for (const double dx : moves)
        mouse(*lane.editor, QEvent::MouseMove, from + QPointF(dx, 0));
    mouse(*lane.editor, QEvent::MouseButtonRelease, from + QPointF(moves.last(), 0));
    lane.settle();
    QCOMPARE(lane.video().selectedAudio(), std::optional(clip.id));
    QCOMPARE(lane.steps(), steps + (moved ? 1 : 0));
    // The whole distance from the press counts, including the points before the drag began: 4
    // points at about 6.7 a second land at 30.6 s.
    const double expected = moved ? 30 + moves.last() / lane.pointsPerSecond() : 30;
    QVERIFY(qAbs(lane.clip(clip.id).start - expected) < 1e-9);
    // No preview may stay behind after the release, whether the clip moved or not.
    QVERIFY(!lane.editor->laneDrag().move);
}

void TestAudioLane::aMoveSnapsAndStaysInTheVideo_data() {
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("proposed");
    QTest::addColumn<double>("landed");
    // A 10 s clip from 20 s; the segments end at 40 s and 100 s; 8 points are 1.2 s.
    QTest::newRow("start snaps to a segment's end") << 0.0 << 40.6 << 40.0;
    // The clip would end at 39.5 s, half a second from the cut at 40, so it is its end that snaps
    // and the start follows to 30.
    QTest::newRow("the end snaps when the start can't") << 0.0 << 29.5 << 30.0;
    // The end, at 50.6 s, is only 0.1 s from the playhead and the start 0.6 s from the cut. The
    // start still decides, giving 40 and not 40.5.
    QTest::newRow("the start wins over the end") << 50.5 << 40.6 << 40.0;
    QTest::newRow("the start snaps to the playhead") << 70.0 << 69.3 << 70.0;
    // The start is within reach of the video's end and would snap to 100; the limit then holds it
    // at 99.9.
    QTest::newRow("no later than the end less 0.1 s") << 0.0 << 99.5 << 99.9;
    QTest::newRow("no earlier than 0") << 50.0 << -20.0 << 0.0;
    QTest::newRow("free between targets") << 0.0 << 60.0 << 60.0;
}

void TestAudioLane::aMoveSnapsAndStaysInTheVideo() {
    QFETCH(double, playhead);
    QFETCH(double, proposed);
    QFETCH(double, landed);
    Lane lane(m_workers);
    // Splitting moves the playhead to the cut, so the row's own playhead has to be set after it.
    lane.split({40});
    lane.video().seek(playhead);
    const AudioClip clip = lane.add(20, 10);
    const QPointF from = lane.block(clip.id).rect.center();
    lane.drag(from, {QPointF((proposed - 20) * lane.pointsPerSecond(), 0)});
    QVERIFY2(qAbs(lane.clip(clip.id).start - landed) < 1e-6,
             qPrintable(QString::number(lane.clip(clip.id).start)));
}

void TestAudioLane::theHandlesSetFadesAndVolumeOnRelease_data() {
    QTest::addColumn<bool>("fadeIn");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<double>("fade");
    QTest::addColumn<float>("volume");
    // 500 points are some 75 s, far more than the clip has; the fade is held at 5 of its 10 s.
    QTest::newRow("fade in stops at half the length") << true << QPointF(500, 0) << 5.0 << 1.0f;
    QTest::newRow("fade out stops at half the length") << false << QPointF(-500, 0) << 5.0 << 1.0f;
    // Twenty points span the whole range of the volume, so each point down takes a twentieth.
    QTest::newRow("twenty down from full is silence") << false << QPointF(0, 20) << 0.0 << 0.0f;
    QTest::newRow("ten down is half") << true << QPointF(0, 10) << 0.0 << 0.5f;
}

void TestAudioLane::theHandlesSetFadesAndVolumeOnRelease() {
    QFETCH(bool, fadeIn);
    QFETCH(QPointF, offset);
    QFETCH(double, fade);
    QFETCH(float, volume);
    Lane lane(m_workers);
    const AudioClip clip = lane.add(30, 10);
    lane.video().selectAudio(clip.id);
    lane.settle();
    // The first of the pair sets the fade in, the second the fade out; either one sets the volume
    // when dragged down.
    const auto [in, out] = lane.editor->laneHandles(lane.block(clip.id));
    const QPointF handle = fadeIn ? in : out;
    const qsizetype steps = lane.steps();
    mouse(*lane.editor, QEvent::MouseButtonPress, handle);
    mouse(*lane.editor, QEvent::MouseMove, handle + offset / 2);
    mouse(*lane.editor, QEvent::MouseMove, handle + offset);
    // Only the preview changes while the handle is held.
    QVERIFY(lane.editor->laneDrag().envelope);
    QCOMPARE(lane.clip(clip.id), clip);
    mouse(*lane.editor, QEvent::MouseButtonRelease, handle + offset);
    lane.settle();
    const AudioClip after = lane.clip(clip.id);
    // Two moves and a release make one step: the moves only feed the preview.
    QCOMPARE(lane.steps(), steps + 1);
    QCOMPARE(fadeIn ? after.fadeIn : after.fadeOut, fade);
    QCOMPARE(after.volume, volume);
    // A handle drag must not be taken for a move of the clip.
    QCOMPARE(after.start, 30.0);
}

void TestAudioLane::aClickBesideTheClipsDeselects() {
    Lane lane(m_workers);
    const AudioClip clip = lane.add(30, 10);
    const QRectF block = lane.block(clip.id).rect;
    lane.drag(block.center(), {});
    QCOMPARE(lane.video().selectedAudio(), std::optional(clip.id));
    // Forty points past the block's right edge is about 6 s after the clip, at the same height,
    // where the lane is empty.
    lane.drag(QPointF(block.right() + 40, block.center().y()), {});
    QCOMPARE(lane.video().selectedAudio(), std::optional<QUuid>());
}

// Ctrl+Z while a clip or a handle is held: the drag goes on from the clip as the undo left it,
// and its release never brings back what was undone; a clip the undo takes away ends the drag.
void TestAudioLane::anUndoDuringADragIsWhatItGoesOnFrom() {
    Lane lane(m_workers);
    const AudioClip clip = lane.add(30, 10);
    const double pps = lane.pointsPerSecond();
    lane.drag(lane.block(clip.id).rect.center(), {QPointF(20 * pps, 0)});
    QVERIFY(qAbs(lane.clip(clip.id).start - 50) < 1e-6);
    // Read again, since the clip now starts at 50 s.
    const QPointF grip = lane.block(clip.id).rect.center();
    mouse(*lane.editor, QEvent::MouseButtonPress, grip);
    mouse(*lane.editor, QEvent::MouseMove, grip + QPointF(4 * pps, 0));
    // Takes back the finished move while the new drag is at 54 s: the clip returns to 30.
    lane.model.changes().undo();
    lane.settle();
    mouse(*lane.editor, QEvent::MouseMove, grip + QPointF(6 * pps, 0));
    // The full 6 s from the press are added to the undone start: 30 + 6 is 36, where going on from
    // the old start would give 56.
    QVERIFY(qAbs(lane.editor->laneDrag().move.value().start - 36) < 1e-6);
    mouse(*lane.editor, QEvent::MouseButtonRelease, grip + QPointF(6 * pps, 0));
    lane.settle();
    QVERIFY(qAbs(lane.clip(clip.id).start - 36) < 1e-6);

    // The volume halved, undone while a handle is held: the handle goes on from full volume.
    lane.video().selectAudio(clip.id);
    lane.settle();
    lane.drag(lane.editor->laneHandles(lane.block(clip.id)).first, {QPointF(0, 10)});
    QCOMPARE(lane.clip(clip.id).volume, 0.5f);
    // The handle moved down with the volume, so its place is read again before the press.
    const QPointF handle = lane.editor->laneHandles(lane.block(clip.id)).first;
    mouse(*lane.editor, QEvent::MouseButtonPress, handle);
    mouse(*lane.editor, QEvent::MouseMove, handle + QPointF(0, 5));
    lane.model.changes().undo();
    lane.settle();
    // Ten points below the press take half off the restored full volume. Counted from the halved
    // volume, the same drag would end in silence.
    mouse(*lane.editor, QEvent::MouseMove, handle + QPointF(0, 10));
    QCOMPARE(lane.editor->laneDrag().envelope.value().volume, 0.5f);
    mouse(*lane.editor, QEvent::MouseButtonRelease, handle + QPointF(0, 10));
    lane.settle();
    QCOMPARE(lane.clip(clip.id).volume, 0.5f);
    // The release made a step of its own after the undo took the first one away.
    QCOMPARE(lane.model.changes().undoTitle(), QString("Undo Volume"));

    // Undoing the clip's own arrival ends the drag with nothing to record.
    const AudioClip other = lane.add(70, 10);
    // Counted with the clip's arrival on the stack. The undo takes that step off and the release
    // adds none, hence one fewer at the end.
    const qsizetype steps = lane.steps();
    const QPointF held = lane.block(other.id).rect.center();
    mouse(*lane.editor, QEvent::MouseButtonPress, held);
    mouse(*lane.editor, QEvent::MouseMove, held + QPointF(4 * pps, 0));
    lane.model.changes().undo();
    lane.settle();
    mouse(*lane.editor, QEvent::MouseMove, held + QPointF(6 * pps, 0));
    // Equal to a default drag, so neither a move nor an envelope is left, though the button is
    // still held and the pointer moves on.
    QCOMPARE(lane.editor->laneDrag(), TrackEditor::LaneDrag{});
    mouse(*lane.editor, QEvent::MouseButtonRelease, held + QPointF(6 * pps, 0));
    lane.settle();
    QCOMPARE(lane.steps(), steps - 1);
}

// The volume line leaves the label's room and the selected clip's handles keep out of it, so the
// label reads the same as over a clip at full volume, whatever the line and the fades do.
void TestAudioLane::theLabelStaysReadableOverTheVolumeLine() {
    Lane lane(m_workers);
    // 15 s is wide enough for the name and too narrow for the volume, which would read otherwise.
    const AudioClip narrow = lane.add(10, 15);
    const AudioClip wide = lane.add(40, 40);
    // Starts from the clip as the model has it now, so only the volume and the fade in differ from
    // one call to the next.
    const auto shape = [&lane](const AudioClip& clip, float volume, double fadeIn) {
        AudioClip shaped = lane.clip(clip.id);
        shaped.volume = volume;
        shaped.fadeIn = fadeIn;
        lane.model.editing().setAudioEnvelope(clip.id, shaped);
        lane.settle();
    };
    const auto handlesKeepOut = [&lane](const AudioClip& clip) {
        const TrackEditor::LaneBlock block = lane.block(clip.id);
        const QRectF room = lane.editor->laneLabel(block).value().room;
        const auto [in, out] = lane.editor->laneHandles(block);
        // A handle's circle with its border and shadow.
        const QMarginsF reach(6.5, 6.5, 6.5, 6.5);
        for (const QPointF& handle : {in, out})
            QVERIFY(!QRectF(handle, QSizeF()).marginsAdded(reach).intersects(room));
    };
    for (const bool selected : {false, true}) {
        lane.video().selectAudio(selected ? std::optional(narrow.id) : std::nullopt);
        for (const double fadeIn : {0.0, 3.0}) {
            // The picture to compare with is taken again for each selection and fade, so that only
            // the volume differs between the two.
            shape(narrow, 1, fadeIn);
            const QRectF room = lane.editor->laneLabel(lane.block(narrow.id)).value().room;
            // An empty label would make the pictures below agree without proving anything about
            // the name.
            QVERIFY(!lane.editor->laneLabel(lane.block(narrow.id))->name.isEmpty());
            // The room is in points and the image in pixels; the cut-out fits because the two are
            // the same at a device pixel ratio of 1.
            const QImage clear = lane.editor->grab().toImage().copy(room.toAlignedRect());
            for (const float volume : {0.25f, 0.5f, 0.75f}) {
                shape(narrow, volume, fadeIn);
                QCOMPARE(lane.editor->laneLabel(lane.block(narrow.id))->room, room);
                const QImage shown = lane.editor->grab().toImage().copy(room.toAlignedRect());
                QVERIFY2(shown == clear, qPrintable(QString("selected %1, fade %2, volume %3")
                                                        .arg(selected)
                                                        .arg(fadeIn)
                                                        .arg(volume)));
                if (selected)
                    handlesKeepOut(narrow);
            }
        }
    }
    lane.video().selectAudio(wide.id);
    // 20 s is half of this 40 s clip, the longest fade it can have, which brings the fade in's
    // handle to the middle.
    for (const double fadeIn : {0.0, 3.0, 20.0}) {
        shape(wide, 0.5, fadeIn);
        QCOMPARE(lane.editor->laneLabel(lane.block(wide.id))->volume, QString("50%"));
        handlesKeepOut(wide);
    }
}

void TestAudioLane::theClipMenuChecksOnlyExactPresets_data() {
    QTest::addColumn<float>("volume");
    QTest::addColumn<double>("fadeIn");
    QTest::addColumn<QStringList>("volumeChecked");
    QTest::addColumn<QString>("muteItem");
    QTest::addColumn<QStringList>("fadeChecked");
    QTest::newRow("full") << 1.0f << 0.0 << QStringList{"100%"} << "Mute" << QStringList{"Off"};
    QTest::newRow("a quarter") << 0.25f << 2.0 << QStringList{"25%"} << "Mute"
                               << QStringList{"2.0 s"};
    // 0.7 lies near 75% and 1.5 s between two presets; neither is rounded to a neighbour, so
    // nothing is marked.
    QTest::newRow("no preset") << 0.7f << 1.5 << QStringList{} << "Mute" << QStringList{};
    // Silence is not among the presets. It shows in the last entry, which turns from Mute to
    // Unmute.
    QTest::newRow("silent") << 0.0f << 0.5 << QStringList{} << "Unmute" << QStringList{"0.5 s"};
}

void TestAudioLane::theClipMenuChecksOnlyExactPresets() {
    QFETCH(float, volume);
    QFETCH(double, fadeIn);
    QFETCH(QStringList, volumeChecked);
    QFETCH(QString, muteItem);
    QFETCH(QStringList, fadeChecked);
    Lane lane(m_workers);
    AudioClip clip{QStringLiteral("/music/song.m4a"), {0, 10}, 0, volume, fadeIn};
    // Made without a parent, so the test owns the menu. The clip is not on the lane: the marks
    // follow the values passed in.
    const std::unique_ptr<QMenu> menu(AudioMenus::clip(lane.model, clip, nullptr));
    QCOMPARE(titles(menu.get()),
             (QStringList{"Split at Playhead", "Volume", "Fade In", "Fade Out", "-", "Delete"}));
    const QMenu* volumes = submenu(menu.get(), "Volume");
    QCOMPARE(titles(volumes), (QStringList{"100%", "75%", "50%", "25%", "-", muteItem}));
    QCOMPARE(checked(volumes), volumeChecked);
    const QMenu* fades = submenu(menu.get(), "Fade In");
    QCOMPARE(titles(fades), (QStringList{"Off", "0.5 s", "1.0 s", "2.0 s", "3.0 s", "5.0 s"}));
    QCOMPARE(checked(fades), fadeChecked);
    // The clip is made without a fade out, so this stays at Off in every row, whatever the fade in
    // is.
    QCOMPARE(checked(submenu(menu.get(), "Fade Out")), QStringList{"Off"});
}

void TestAudioLane::theClipMenuCallsTheModel() {
    Lane lane(m_workers);
    const AudioClip clip = lane.add(30, 10);
    const QRectF block = lane.block(clip.id).rect;
    QMenu* menu = lane.rightClick(block.center());
    QVERIFY(menu);
    QCOMPARE(titles(menu).first(), QString("Split at Playhead"));
    // Picked by position: the fourth fade is 2.0 s, and the third volume on the next line is 50%.
    submenu(menu, "Fade Out")->actions().at(3)->trigger();
    submenu(menu, "Volume")->actions().at(2)->trigger();
    // Triggering an action from code leaves its menu open, so it is closed by hand.
    menu->close();
    lane.settle();
    QCOMPARE(lane.clip(clip.id).fadeOut, 2.0);
    QCOMPARE(lane.clip(clip.id).volume, 0.5f);

    // Split at the playhead selects the clip and cuts it there.
    lane.video().seek(35);
    // The playhead at 35 s stands inside the clip from 30 to 40, so the split leaves two pieces.
    menu = lane.rightClick(lane.block(clip.id).rect.center());
    menu->actions().first()->trigger();
    menu->close();
    lane.settle();
    QCOMPARE(lane.video().edit().audio.size(), 2);
}

void TestAudioLane::anEmptyLaneShowsThePlaceholderAndItsMenu() {
    Lane lane(m_workers);
    // An empty lane keeps one row, which gives the placeholder its room and a right-click
    // something to hit.
    QCOMPARE(lane.editor->laneRows().count, 1);
    QCOMPARE(lane.editor->laneRect().height(), track::rowHeight);
    QCOMPARE(lane.editor->lanePlaceholder(),
             std::optional<QString>("Drag music here from Project, or Detach Audio"));
    QVERIFY(!lane.editor->muteColumn()->audioTrack()->isEnabled());
    const QPointF beside(100, track::laneTop + 10);
    QMenu* menu = lane.rightClick(beside);
    QVERIFY(menu);
    QCOMPARE(titles(menu), (QStringList{"Detach Audio", "Import Media…"}));
    menu->close();
    lane.settle();

    // With music in the video's project, the menu adds it at the playhead.
    const QString song = lane.dir.filePath(QStringLiteral("song.m4a"));
    // An empty file will do: the project lists it as audio without its having any sound.
    fixtures::writeFile(song, "");
    lane.model.projects().addToProject({song}, lane.items[0]);
    QCOMPARE(lane.model.projects().projectAudio(), QStringList{song});
    menu = lane.rightClick(beside);
    QCOMPARE(titles(menu), (QStringList{"Detach Audio", "Add Music at Playhead", "Import Media…"}));
    // The entry carries the file's name without its extension.
    QCOMPARE(titles(submenu(menu, "Add Music at Playhead")), QStringList{"song"});
    menu->close();

    // A clip makes the lane's switch work and takes the placeholder away.
    lane.add(10, 5);
    QVERIFY(lane.editor->muteColumn()->audioTrack()->isEnabled());
    QCOMPARE(lane.editor->lanePlaceholder(), std::optional<QString>());
}

void TestAudioLane::whileDetachedTheVideoSoundCannotBeSwitched() {
    Lane lane(m_workers);
    lane.model.editing().detachAudio();
    lane.settle();
    // This flag comes from detaching and is not the one the mute button switches, which is
    // videoSoundOff.
    QVERIFY(lane.video().edit().videoAudioMuted);
    const IconButton* sound = lane.editor->muteColumn()->videoSound();
    QVERIFY(!sound->isEnabled());
    QCOMPARE(sound->symbol(), QString("speaker.slash.fill"));
    QCOMPARE(sound->toolTip(), QStringLiteral("The video’s sound is on the audio track"));
    // The detached sound covers the lane; the lane's menu offers it back.
    const std::unique_ptr<QMenu> menu(AudioMenus::lane(lane.model, true, nullptr));
    QCOMPARE(titles(menu.get()).first(), QString("Restore Original Audio"));
    // Without its clip, the lane reads that there is no sound.
    lane.model.editing().deleteAudio(lane.video().edit().audio.first().id);
    lane.settle();
    // The video is still muted by the detaching, so the lane says this in place of the invitation
    // to drag music in.
    QCOMPARE(lane.editor->lanePlaceholder(), std::optional<QString>("No sound"));
}

void TestAudioLane::theMuteButtonsSwitchTheSound() {
    Lane lane(m_workers);
    // Without a clip the audio track's button is disabled and would ignore the click below.
    lane.add(10, 5);
    MuteColumn* column = lane.editor->muteColumn();
    // At the editor's right edge, outside the timeline's window.
    QCOMPARE(column->geometry().right(), lane.editor->width() - 1);
    QVERIFY(column->geometry().left() >= lane.editor->trackWindow().right());
    QCOMPARE(column->videoSound()->toolTip(), QString("Mute Video Sound"));
    QTest::mouseClick(column->videoSound(), Qt::LeftButton);
    QTest::mouseClick(column->audioTrack(), Qt::LeftButton);
    lane.settle();
    // The two switches are separate flags of the edit, so both clicks must show.
    QVERIFY(lane.video().edit().videoSoundOff);
    QVERIFY(lane.video().edit().audioTrackOff);
    QCOMPARE(column->videoSound()->toolTip(), QString("Unmute Video Sound"));
    QCOMPARE(column->audioTrack()->toolTip(), QString("Unmute Audio Track"));
    QVERIFY(column->audioTrack()->isActive());
    QCOMPARE(column->audioTrack()->symbol(), QString("speaker.slash.fill"));
}

// The class has Q_OBJECT in a .cpp file, so its moc output is included below, after the class is
// complete.
MORVANE_TEST_MAIN(TestAudioLane)
#include "test_audio_lane.moc"
