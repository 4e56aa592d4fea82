// The audio lane as tables: rows that keep overlapping clips apart, a clip's block cut at the
// video's end and kept in place while a segment is dragged, moving a clip with its snaps and
// limits, and the fade and volume handles.
#include "support/test_home.h"
#include "ui/editor/audio_lane_layout.h"

#include <QTest>

namespace {

AudioClip clipAt(double start, double length) {
    return AudioClip{QStringLiteral("/music/song.mp3"), TimeRange{0, length}, start};
}

// Two segments of 50 s at 10 points a second.
struct Video {
    QList<Segment> segments{Segment{std::nullopt, {0, 50}}, Segment{std::nullopt, {50, 100}}};
    track::Layout layout = track::layout(segments, 1000 + track::gap);
};

// Four pieces of 3 s at 50 points a second: blocks at 0, 152, 304 and 456, 150 wide.
struct FourPieces {
    QList<Segment> segments;
    static constexpr double width = 606;

    FourPieces() {
        for (int i = 0; i < 4; ++i)
            segments.append(Segment{std::nullopt, {3.0 * i, 3.0 * i + 3}});
    }
    // The edit as a drop of the segment at index from leaves it at destination.
    QList<Segment> dropped(qsizetype from, int destination) const {
        QList<Segment> made = segments;
        made.insert(destination, made.takeAt(from));
        return made;
    }
};

} // namespace

class TestAudioLaneLayout : public QObject {
    Q_OBJECT
private slots:
    void overlappingClipsTakeRows_data();
    void overlappingClipsTakeRows();
    void blocksStopAtTheVideosEnd();
    void clipsStayPutWhileABlockIsDragged_data();
    void clipsStayPutWhileABlockIsDragged();
    void movesSnapAndStayInTheVideo_data();
    void movesSnapAndStayInTheVideo();
    void handlesSetFadesAndVolume();
};

void TestAudioLaneLayout::overlappingClipsTakeRows_data() {
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<QList<double>>("lengths");
    QTest::addColumn<int>("moving");
    QTest::addColumn<double>("movedTo");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<double>("height");
    QTest::newRow("none") << QList<double>{} << QList<double>{} << -1 << 0.0 << QList<int>{}
                          << 28.0;
    QTest::newRow("a clip may start where another ends")
        << QList<double>{0, 5, 10} << QList<double>{10, 10, 10} << -1 << 0.0 << QList<int>{0, 1, 0}
        << 59.0;
    QTest::newRow("within a thousandth of the end")
        << QList<double>{0, 9.9995} << QList<double>{10, 5} << -1 << 0.0 << QList<int>{0, 0}
        << 28.0;
    QTest::newRow("two thousandths before the end")
        << QList<double>{0, 9.998} << QList<double>{10, 5} << -1 << 0.0 << QList<int>{0, 1} << 59.0;
    QTest::newRow("same start keeps the lane's order")
        << QList<double>{3, 3} << QList<double>{1, 1} << -1 << 0.0 << QList<int>{0, 1} << 59.0;
    QTest::newRow("lane order is not time order")
        << QList<double>{10, 0} << QList<double>{5, 5} << -1 << 0.0 << QList<int>{0, 0} << 28.0;
    QTest::newRow("a moving clip takes a new row")
        << QList<double>{0, 5, 10} << QList<double>{10, 10, 10} << 2 << 6.0 << QList<int>{0, 1, 2}
        << 90.0;
}

void TestAudioLaneLayout::overlappingClipsTakeRows() {
    QFETCH(QList<double>, starts);
    QFETCH(QList<double>, lengths);
    QFETCH(int, moving);
    QFETCH(double, movedTo);
    QFETCH(QList<int>, rows);
    QFETCH(double, height);
    QList<AudioClip> clips;
    for (qsizetype i = 0; i < starts.size(); ++i)
        clips.append(clipAt(starts[i], lengths[i]));
    std::optional<lane::Move> move;
    if (moving >= 0)
        move = lane::Move{clips[moving].id, movedTo};
    const lane::Rows made = lane::rows(clips, move);
    QList<int> placed;
    for (const AudioClip& clip : clips)
        placed.append(made.row.value(clip.id, -1));
    QCOMPARE(placed, rows);
    QCOMPARE(lane::height(made.count), height);
}

void TestAudioLaneLayout::blocksStopAtTheVideosEnd() {
    const Video video;
    // 10 s at 95 s of 100: drawn over 95–100, its fades scaled to those 5 s.
    const lane::Span late = lane::span(clipAt(95, 10), 95, video.layout, video.segments);
    QCOMPARE(late.x, 952.0);
    QCOMPARE(late.width, 50.0);
    QCOMPARE(late.scale, 10.0);
    // Past the end after segments went: a 6-point block at the end.
    const lane::Span gone = lane::span(clipAt(120, 10), 120, video.layout, video.segments);
    QCOMPARE(gone.x, 1002.0);
    QCOMPARE(gone.width, 6.0);
    // Shorter than 6 points.
    QCOMPARE(lane::span(clipAt(10, 0.2), 10, video.layout, video.segments).width, 6.0);
}

void TestAudioLaneLayout::clipsStayPutWhileABlockIsDragged_data() {
    QTest::addColumn<double>("pointer");
    QTest::addColumn<int>("destination");
    // The last piece, grabbed by its middle, goes towards the start step by step.
    QTest::newRow("at rest") << 531.0 << 3;
    QTest::newRow("over the third piece") << 370.0 << 2;
    QTest::newRow("over the second piece") << 220.0 << 1;
    QTest::newRow("at the first piece's end") << 150.0 << 1;
    QTest::newRow("before the first piece's middle") << 60.0 << 0;
    QTest::newRow("out beyond the start") << -200.0 << 0;
}

// Music from 2.65 s to the end keeps its place and length at every step, where the drop leaves
// it: the timeline under it is as long as before.
void TestAudioLaneLayout::clipsStayPutWhileABlockIsDragged() {
    QFETCH(double, pointer);
    QFETCH(int, destination);
    const FourPieces edit;
    const AudioClip music = clipAt(2.65, 9.35);
    const track::Drag drag{track::Reorder{edit.segments.last().id, pointer, 75}};
    const track::Layout dragging = track::layout(edit.segments, edit.width, drag);
    QCOMPARE(dragging.destination, destination);
    const lane::Span shown = lane::span(music, music.start, dragging, edit.segments);
    QCOMPARE(shown.x, 132.5);
    QCOMPARE(shown.width, 473.5);
    const QList<Segment> landed = edit.dropped(3, destination);
    QVERIFY(shown == lane::span(music, music.start, track::layout(landed, edit.width), landed));
}

void TestAudioLaneLayout::movesSnapAndStayInTheVideo_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("translation");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("snapped");
    // A clip at 20 s, the playhead at 42 s, segments ending at 50 and 100; 8 points is 0.8 s.
    QTest::newRow("free") << 10.0 << 50.0 << 25.0 << false;
    QTest::newRow("start onto the playhead") << 10.0 << 215.0 << 42.0 << true;
    QTest::newRow("end onto a segment's end") << 10.0 << 195.0 << 40.0 << true;
    QTest::newRow("start wins over end") << 8.3 << 215.0 << 42.0 << true;
    QTest::newRow("not before the start") << 10.0 << -500.0 << 0.0 << true;
    QTest::newRow("not past the end less 0.1 s") << 10.0 << 5000.0 << 99.9 << false;
    QTest::newRow("snapped to the end, kept 0.1 s before it") << 10.0 << 795.0 << 99.9 << true;
}

void TestAudioLaneLayout::movesSnapAndStayInTheVideo() {
    QFETCH(double, length);
    QFETCH(double, translation);
    QFETCH(double, start);
    QFETCH(bool, snapped);
    const Video video;
    const lane::Moved made =
        lane::moved(clipAt(20, length), translation, 42, video.layout, video.segments);
    QVERIFY2(qAbs(made.start - start) < 1e-9, qPrintable(QString::number(made.start)));
    QCOMPARE(made.snapped, snapped);
}

void TestAudioLaneLayout::handlesSetFadesAndVolume() {
    AudioClip clip = clipAt(0, 10);
    clip.fadeOut = 1;
    // 10 points a second: far to the right stops at half the clip.
    QCOMPARE(lane::enveloped(clip, true, 500, 0, 10).fadeIn, 5.0);
    QCOMPARE(lane::enveloped(clip, false, 5, 0, 10).fadeOut, 0.5);
    QCOMPARE(lane::enveloped(clip, false, -500, 0, 10).fadeOut, 5.0);
    // 20 points down from full volume is silence; up never passes full.
    QCOMPARE(lane::enveloped(clip, true, 0, 20, 10).volume, 0.0f);
    QCOMPARE(lane::enveloped(clip, true, 0, 10, 10).volume, 0.5f);
    QCOMPARE(lane::enveloped(clip, true, 0, -40, 10).volume, 1.0f);
}

MORVANE_TEST_MAIN(TestAudioLaneLayout)
#include "test_audio_lane_layout.moc"
