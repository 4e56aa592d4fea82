/*
 * Checks the timeline functions that turn a time on the edited timeline into a segment, a second
 * of its source and a yes or no on whether it comes from another file, and the one that decides
 * what is left of an edit to apply. The shared list twoThenThree runs 5 seconds when edited, while
 * its source times jump from 2 to 10, so past the first segment an edited time can't pass for a
 * source time. Two tests take their rows from _data slots; Qt runs the test once for each row.
 */
#include "model/edit_timeline.h"
#include "support/test_home.h"

namespace {

// With no file named, the segment counts as the edited video's own. The arguments are source
// seconds, so lasting(10, 13) is 3 seconds long.
Segment lasting(double from, double to) {
    return Segment{std::nullopt, TimeRange{from, to}};
}

// Segments of 2 and 3 seconds.
const QList<Segment> twoThenThree{lasting(0, 2), lasting(10, 13)};

} // namespace

class TestEditTimeline : public QObject {
    Q_OBJECT
private slots:
    void segmentAtATime_data();
    void segmentAtATime();
    void segmentsStartWhereTheOnesBeforeEnd();
    void sourceTimeIsTheSegmentsOwnSecond();
    void timesInAnotherFilesSegmentAreTold();
    void onlyPiecesLongerThanAHundredthApply_data();
    void onlyPiecesLongerThanAHundredthApply();
};

void TestEditTimeline::segmentAtATime_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("offset");

    // Times outside the timeline are pulled to its nearer end: -1 gives the start of segment 0,
    // and 7 the end of segment 1.
    QTest::newRow("before the start") << -1.0 << 0 << 0.0;
    QTest::newRow("inside the first") << 1.0 << 0 << 1.0;
    // An inner boundary belongs to the segment that starts there.
    QTest::newRow("on the boundary") << 2.0 << 1 << 0.0;
    // No segment starts at 5, so the last one keeps it, at its full length of 3.
    QTest::newRow("at the end") << 5.0 << 1 << 3.0;
    QTest::newRow("past the end") << 7.0 << 1 << 3.0;
}

void TestEditTimeline::segmentAtATime() {
    QFETCH(double, time);
    QFETCH(int, index);
    QFETCH(double, offset);

    QCOMPARE(timeline::segmentAt(twoThenThree, time), (SegmentOffset{index, offset}));
    QVERIFY(!timeline::segmentAt({}, time));
}

void TestEditTimeline::segmentsStartWhereTheOnesBeforeEnd() {
    QList<double> starts;
    // Indexes out of range are allowed: -1 gives 0, while 2 and 5 give the whole length, 2 + 3 =
    // 5.
    for (int index : {-1, 0, 1, 2, 5})
        starts.append(timeline::startOfSegment(twoThenThree, index));
    QCOMPARE(starts, (QList<double>{0, 0, 2, 5, 5}));
}

void TestEditTimeline::sourceTimeIsTheSegmentsOwnSecond() {
    QCOMPARE(timeline::sourceTime({lasting(4, 9)}, 2), 6.0);
    // 3 is one second into the second segment, whose source starts at 10, hence 11. 9 is past the
    // end and stops at 13.
    QCOMPARE(timeline::sourceTime(twoThenThree, 3), 11.0);
    QCOMPARE(timeline::sourceTime(twoThenThree, 9), 13.0);
    // With no segments to map through, the time comes back unchanged.
    QCOMPARE(timeline::sourceTime({}, 2.5), 2.5);
}

void TestEditTimeline::timesInAnotherFilesSegmentAreTold() {
    const QList<Segment> inserted{lasting(0, 2), Segment{"/v/other.mp4", TimeRange{0, 1}},
                                  lasting(5, 6)};
    QList<bool> other;
    // The other file fills 2 to 3. Its start counts as inside and its end does not, as 3.0 already
    // belongs to the third segment.
    for (double time : {-1.0, 1.0, 2.0, 2.5, 3.0, 9.0})
        other.append(timeline::isFromOtherFile(inserted, time));
    QCOMPARE(other, (QList<bool>{false, false, true, true, false, false}));
    QVERIFY(!timeline::isFromOtherFile({}, 0));
}

void TestEditTimeline::onlyPiecesLongerThanAHundredthApply_data() {
    QTest::addColumn<QList<double>>("segments");
    QTest::addColumn<QList<double>>("clips");
    QTest::addColumn<QList<double>>("keptSegments");
    QTest::addColumn<QList<double>>("keptClips");

    QTest::newRow("a hundredth changes nothing")
        << QList<double>{0.01} << QList<double>{2} << QList<double>{} << QList<double>{};
    QTest::newRow("a little more applies")
        << QList<double>{0.011} << QList<double>{} << QList<double>{0.011} << QList<double>{};
    QTest::newRow("short pieces and clips drop out")
        << QList<double>{0.005, 3, 0.01} << QList<double>{0.01, 1, 0} << QList<double>{3}
        << QList<double>{1};
    // An audio clip alone does not make an edit applicable.
    QTest::newRow("no segments") << QList<double>{} << QList<double>{1} << QList<double>{}
                                 << QList<double>{};
}

void TestEditTimeline::onlyPiecesLongerThanAHundredthApply() {
    QFETCH(QList<double>, segments);
    QFETCH(QList<double>, clips);
    QFETCH(QList<double>, keptSegments);
    QFETCH(QList<double>, keptClips);
    EditState edit;
    edit.videoSoundOff = true;
    for (double length : segments)
        edit.segments.append(lasting(0, length));
    for (double length : clips)
        edit.audio.append(AudioClip{QStringLiteral("/v/music.m4a"), TimeRange{0, length}});

    const std::optional<EditState> applied = timeline::applicable(edit);

    QCOMPARE(applied.has_value(), !keptSegments.isEmpty());
    if (!applied)
        return;
    QList<double> lengths;
    for (const Segment& segment : applied->segments)
        lengths.append(segment.length());
    QCOMPARE(lengths, keptSegments);
    lengths.clear();
    for (const AudioClip& clip : applied->audio)
        lengths.append(clip.length());
    QCOMPARE(lengths, keptClips);
    QVERIFY(applied->videoSoundOff);
    // The kept segment must be the same one, not a new one of equal length. In the row 0.005, 3,
    // 0.01 the first kept length is 3, so its id is compared with that of segment 1.
    QCOMPARE(applied->segments.first().id, edit.segments[segments.indexOf(keptSegments[0])].id);
}

MORVANE_TEST_MAIN(TestEditTimeline)
#include "test_edit_timeline.moc"
