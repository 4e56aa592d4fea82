// How the track editor moves, on a standing clock: blocks glide to a new arrangement during a
// reorder, after it and after an undo; the slot, the jump badge and the drop caret fade; the
// mute column fades in with the playhead on reveal; the overview bar fades out as the zoom falls
// back to 1. Under Reduce Motion each is the short ease-out.
#include "editing_fixture.h"
#include "model/changes.h"
#include "mouse_events.h"
#include "platform/settings.h"
#include "support/test_home.h"
#include "ui/common/clock_tween.h"
#include "ui/editor/block_glide.h"
#include "ui/editor/mute_column.h"
#include "ui/editor/overview_bar.h"

#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QTest>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr double middleY = track::trackTop + track::trackHeight / 2;

// Three blocks of 20 s each, in an editor on a standing clock, with Reduce Motion as told.
struct Track : Editing {
    explicit Track(FrameWorkers& workers, bool reduceMotion) : Editing(workers) {
        Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
        split({20, 40});
        repaint();
        clock.advance(2s);
    }
    ~Track() { Settings::current().setValue(QStringLiteral("reduceMotion"), false); }

    // Lays out and paints as a frame would, so that a glide starts now.
    void repaint() {
        settle();
        editor->repaint();
    }
    const track::Item& item(const QUuid& id) {
        for (const track::Item& one : editor->layout().items) {
            if (one.segment.id == id)
                return one;
        }
        qFatal("no block");
    }
    // Where a block is drawn now, in content x.
    double drawnX(const QUuid& id) { return editor->glide().look(item(id)).x; }
    double laidOutX(const QUuid& id) { return item(id).x; }
    QUuid id(int index) { return video().segments().at(index).id; }
    QPointF at(double contentX) {
        return {contentX + track::edgeRoom - editor->view().scroll, middleY};
    }
};

// Half of the motion's time; and the whole of it, which the last frame needs to be past.
std::chrono::milliseconds duration(bool reduceMotion, const Animation& motion) {
    return reduceMotion ? 120ms : motion.duration;
}

// Strictly between, by more than a hundredth of the way.
bool between(double value, double low, double high) {
    const double margin = std::abs(high - low) / 100;
    return value > std::min(low, high) + margin && value < std::max(low, high) - margin;
}

} // namespace

class TestTrackMotion : public QObject {
    Q_OBJECT
private slots:
    void init() { browse::clearSettings(); }
    void motions_data();
    void aReorderGlidesTheNeighboursAndSettlesTheDroppedBlock_data() { motions_data(); }
    void aReorderGlidesTheNeighboursAndSettlesTheDroppedBlock();
    void afterAnUndoEveryBlockGlidesBack_data() { motions_data(); }
    void afterAnUndoEveryBlockGlidesBack();
    void aDeletedBlockFadesWhereItWasAndANewOneFadesIn();
    void theSlotAndTheJumpBadgeFadeInAndOut();
    void theDropCaretFadesInAndOut();
    void theMuteColumnFadesInWithThePlayhead_data() { motions_data(); }
    void theMuteColumnFadesInWithThePlayhead();
    void theOverviewBarFadesOutAsTheZoomFallsBackToOne_data() { motions_data(); }
    void theOverviewBarFadesOutAsTheZoomFallsBackToOne();

private:
    FrameWorkers m_workers{2};
};

void TestTrackMotion::motions_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("springs") << false;
    QTest::newRow("Reduce Motion") << true;
}

// The first block dragged past the second: the second glides into the first's place while the
// dragged one stays under the pointer; dropped, the block settles from the pointer into the slot.
void TestTrackMotion::aReorderGlidesTheNeighboursAndSettlesTheDroppedBlock() {
    QFETCH(bool, reduceMotion);
    Track t(m_workers, reduceMotion);
    const QUuid first = t.id(0);
    const QUuid second = t.id(1);
    const double secondWas = t.laidOutX(second);
    const double grab = t.item(first).width / 2;
    mouse(*t.editor, QEvent::MouseButtonPress, t.at(grab));
    mouse(*t.editor, QEvent::MouseMove, t.at(grab + 10));
    const double pointer = secondWas + t.item(second).width / 2 + 20;
    mouse(*t.editor, QEvent::MouseMove, t.at(pointer));
    t.repaint();
    QCOMPARE(t.laidOutX(second), 0.0);
    QCOMPARE(t.drawnX(second), secondWas);
    QCOMPARE(t.drawnX(first), pointer - grab);

    const std::chrono::milliseconds snappy = duration(reduceMotion, Motion::snappy());
    t.clock.advance(snappy / 2);
    QVERIFY(between(t.drawnX(second), secondWas, 0));
    QCOMPARE(t.drawnX(first), pointer - grab);
    t.clock.advance(snappy - snappy / 2);
    QCOMPARE(t.drawnX(second), 0.0);

    mouse(*t.editor, QEvent::MouseButtonRelease, t.at(pointer));
    t.repaint();
    QCOMPARE(t.id(0), second);
    const double place = t.laidOutX(first);
    QVERIFY(place != pointer - grab);
    QCOMPARE(t.drawnX(first), pointer - grab);
    const std::chrono::milliseconds settle = duration(reduceMotion, Motion::settle());
    t.clock.advance(settle / 2);
    if (reduceMotion) {
        // The ease-out at half its time has gone more than half its way.
        const double gone = (t.drawnX(first) - (pointer - grab)) / (place - (pointer - grab));
        QVERIFY(gone > 0.5 && gone < 1);
    } else {
        QVERIFY(t.drawnX(first) != pointer - grab);
    }
    t.clock.advance(settle - settle / 2);
    QCOMPARE(t.drawnX(first), place);
    t.clock.advance(ClockTween::frameInterval);
    QVERIFY(!t.editor->glide().isMoving());
}

// An undo puts the blocks back the way they were: each glides there along the snappy spring.
void TestTrackMotion::afterAnUndoEveryBlockGlidesBack() {
    QFETCH(bool, reduceMotion);
    Track t(m_workers, reduceMotion);
    const QUuid first = t.id(0);
    const QUuid third = t.id(2);
    t.model.editing().moveSegment(first, 2, false);
    t.repaint();
    t.clock.advance(1s);
    const double firstAtEnd = t.laidOutX(first);
    const double thirdInMiddle = t.laidOutX(third);

    t.model.changes().undo();
    QTRY_COMPARE(t.video().segments().at(0).id, first);
    t.repaint();
    QCOMPARE(t.drawnX(first), firstAtEnd);
    const std::chrono::milliseconds snappy = duration(reduceMotion, Motion::snappy());
    t.clock.advance(snappy / 2);
    QVERIFY(between(t.drawnX(first), firstAtEnd, 0));
    QVERIFY(between(t.drawnX(third), thirdInMiddle, t.laidOutX(third)));
    t.clock.advance(snappy - snappy / 2);
    QCOMPARE(t.drawnX(first), 0.0);
    QCOMPARE(t.drawnX(third), t.laidOutX(third));
}

// Deleting the middle block: it fades out where it stood while the last one glides into its
// place; undone, it fades in at its place.
void TestTrackMotion::aDeletedBlockFadesWhereItWasAndANewOneFadesIn() {
    Track t(m_workers, false);
    const QUuid middle = t.id(1);
    const QUuid last = t.id(2);
    const double lastWas = t.laidOutX(last);
    t.model.editing().selectSegment(middle);
    t.model.editing().deleteSegment(middle);
    t.repaint();
    QCOMPARE(t.editor->glide().leaving().size(), 1);
    QCOMPARE(t.editor->glide().leaving().first().item.segment.id, middle);
    QCOMPARE(t.editor->glide().leaving().first().opacity, 1.0);
    t.clock.advance(Motion::snappy().duration / 2);
    QVERIFY(between(t.editor->glide().leaving().first().opacity, 0, 1));
    QVERIFY(between(t.drawnX(last), lastWas, t.laidOutX(last)));
    t.clock.advance(Motion::snappy().duration);
    QVERIFY(t.editor->glide().leaving().isEmpty());

    t.model.changes().undo();
    QTRY_COMPARE(t.video().segments().size(), 3);
    t.repaint();
    QCOMPARE(t.editor->glide().look(t.item(middle)).opacity, 0.0);
    t.clock.advance(Motion::snappy().duration / 2);
    QVERIFY(between(t.editor->glide().look(t.item(middle)).opacity, 0, 1));
    t.clock.advance(Motion::snappy().duration);
    QCOMPARE(t.editor->glide().look(t.item(middle)).opacity, 1.0);
}

// The slot opens faded and comes in; pulled out of the track, the badge fades in, and back in
// it fades out where it was; dropped, the slot fades out where it stood.
void TestTrackMotion::theSlotAndTheJumpBadgeFadeInAndOut() {
    Track t(m_workers, false);
    const std::chrono::milliseconds fade = Motion::fade().duration;
    const double grab = t.item(t.id(1)).width / 2 + t.laidOutX(t.id(1));
    mouse(*t.editor, QEvent::MouseButtonPress, t.at(grab));
    mouse(*t.editor, QEvent::MouseMove, t.at(grab + 10));
    t.repaint();
    const auto slot = [&] { return t.editor->glide().slot(t.editor->layout()); };
    QVERIFY(slot());
    QCOMPARE(slot()->opacity, 0.0);
    t.clock.advance(fade / 2);
    QVERIFY(between(slot()->opacity, 0, 1));
    t.clock.advance(fade);
    QCOMPARE(slot()->opacity, 1.0);

    const QPointF below(t.at(grab + 60).x(), track::trackTop + track::trackHeight + 20);
    mouse(*t.editor, QEvent::MouseMove, below);
    QCOMPARE(t.editor->jumpBadgeOpacity(), 0.0);
    t.clock.advance(fade / 2);
    QVERIFY(between(t.editor->jumpBadgeOpacity(), 0, 1));
    t.clock.advance(fade);
    QCOMPARE(t.editor->jumpBadgeOpacity(), 1.0);
    mouse(*t.editor, QEvent::MouseMove, t.at(grab + 10));
    t.clock.advance(fade / 2);
    QVERIFY(between(t.editor->jumpBadgeOpacity(), 0, 1));
    t.clock.advance(fade);
    QCOMPARE(t.editor->jumpBadgeOpacity(), 0.0);

    mouse(*t.editor, QEvent::MouseButtonRelease, t.at(grab + 10));
    t.repaint();
    QVERIFY(!t.editor->layout().slot);
    QVERIFY(slot());
    t.clock.advance(fade / 2);
    QVERIFY(between(slot()->opacity, 0, 1));
    t.clock.advance(fade);
    QVERIFY(!slot());
}

void TestTrackMotion::theDropCaretFadesInAndOut() {
    Track t(m_workers, false);
    const std::chrono::milliseconds fade = Motion::fade().duration;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(t.dir.filePath(QStringLiteral("v.mp4")))});
    const QPointF over = t.at(100);
    QDragEnterEvent enter(over.toPoint(), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(t.editor, &enter);
    QVERIFY(t.editor->trackDropX());
    QCOMPARE(t.editor->dropCaretOpacity(), 0.0);
    t.clock.advance(fade / 2);
    QVERIFY(between(t.editor->dropCaretOpacity(), 0, 1));
    t.clock.advance(fade);
    QCOMPARE(t.editor->dropCaretOpacity(), 1.0);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(t.editor, &leave);
    QVERIFY(!t.editor->trackDropX());
    t.clock.advance(fade / 2);
    QVERIFY(between(t.editor->dropCaretOpacity(), 0, 1));
    t.clock.advance(fade);
    QCOMPARE(t.editor->dropCaretOpacity(), 0.0);
}

// The column stays out for 0.22 s, then fades in with the fade (or the short ease-out).
void TestTrackMotion::theMuteColumnFadesInWithThePlayhead() {
    QFETCH(bool, reduceMotion);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    Editing t(m_workers, false);
    t.host.resize(Editing::editorWidth, 200);
    t.editor->setGeometry(0, 20, Editing::editorWidth, t.editor->sizeHint().height());
    t.host.show();
    QVERIFY(t.editor->isRevealing());
    const auto opacity = [&] {
        const auto* effect =
            qobject_cast<QGraphicsOpacityEffect*>(t.editor->muteColumn()->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    t.clock.advance(219ms);
    QCOMPARE(opacity(), 0.0);
    const std::chrono::milliseconds fade = duration(reduceMotion, Motion::fade());
    t.clock.advance(1ms + fade / 2);
    QVERIFY(between(opacity(), 0, 1));
    t.clock.advance(1s);
    QVERIFY(!t.editor->isRevealing());
    QVERIFY(!t.editor->muteColumn()->graphicsEffect());
    Settings::current().setValue(QStringLiteral("reduceMotion"), false);
}

void TestTrackMotion::theOverviewBarFadesOutAsTheZoomFallsBackToOne() {
    QFETCH(bool, reduceMotion);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    Editing t(m_workers);
    OverviewBar& bar = *t.editor->overviewBar();
    t.zoom(4);
    t.clock.advance(500ms);
    QCOMPARE(bar.opacity(), 1.0);
    t.zoom(1);
    QVERIFY(bar.isVisible());
    const std::chrono::milliseconds fade = duration(reduceMotion, Motion::fade());
    t.clock.advance(fade / 2);
    QVERIFY(between(bar.opacity(), 0, 1));
    // The fade's curve at half its time.
    const Animation curve = reduceMotion ? Motion::reduced() : Motion::fade();
    QCOMPARE(bar.opacity(), 1 - curve.easing.valueForProgress(0.5));
    t.clock.advance(fade - fade / 2);
    QCOMPARE(bar.opacity(), 0.0);
    // It hides on the frame that finds the fade over.
    t.clock.advance(ClockTween::frameInterval);
    QVERIFY(!bar.isVisible());
    Settings::current().setValue(QStringLiteral("reduceMotion"), false);
}

MORVANE_TEST_MAIN(TestTrackMotion)
#include "test_track_motion.moc"
