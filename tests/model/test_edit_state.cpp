// The edit's values: copies get new ids, equality takes every field and the order, the derived
// lengths.
#include "model/edit_state.h"
#include "support/test_home.h"

#include <QTest>

#include <limits>

// The ids take part in equality, which these tests rely on: assigning a segment keeps its id and
// stays equal, while copy() makes a new piece that differs even with the same contents.
class TestEditState : public QObject {
    Q_OBJECT
private slots:
    void copiesAreNewPieces();
    void equalityTakesEveryFieldInOrder();
    void clipLengthAndEnd();
};

void TestEditState::copiesAreNewPieces() {
    const Segment segment{"/v/other.mp4", TimeRange{1, 3}};
    const Segment same = segment.copy();
    QVERIFY(same != segment);
    QCOMPARE(same.url, segment.url);
    QCOMPARE(same.source, segment.source);
    QCOMPARE(same.limit, std::nullopt);

    // A given range replaces the source, here 2.5 - 2 = 0.5 seconds long; the file is kept.
    const Segment moved = segment.copy(TimeRange{2, 2.5});
    QVERIFY(moved.id != segment.id && moved.id != same.id);
    QCOMPARE(moved.source, (TimeRange{2, 2.5}));
    QCOMPARE(moved.length(), 0.5);
    QCOMPARE(moved.url, segment.url);
}

void TestEditState::equalityTakesEveryFieldInOrder() {
    const Segment a{std::nullopt, TimeRange{0, 2}};
    const Segment b{"/v/b.mp4", TimeRange{0, 2}, 4.0};
    const EditState state{{a, b}};
    // Equal because both lists hold the same a and b, ids included.
    QVERIFY(state == (EditState{{a, b}}));
    QVERIFY(state != (EditState{{b, a}}));
    QVERIFY(state.audio.isEmpty());
    QVERIFY(!state.videoAudioMuted && !state.videoSoundOff && !state.audioTrackOff);

    EditState muted = state;
    muted.videoSoundOff = true;
    QVERIFY(muted != state);

    Segment unknown = a;
    // Doubles compare by value, not by their bits: NaN differs even from itself, and -0.0 equals
    // 0.
    unknown.source.end = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(unknown != unknown);
    Segment negativeZero = a;
    negativeZero.source.start = -0.0;
    QVERIFY(negativeZero == a);
    Segment limited = a;
    // A limit equal to the range's end still differs from having none.
    limited.limit = 2.0;
    QVERIFY(limited != a);

    const EditState whole = EditState::whole(8);
    QCOMPARE(whole.segments.size(), 1);
    QCOMPARE(whole.segments[0].source, (TimeRange{0, 8}));
    QCOMPARE(whole.segments[0].url, std::nullopt);
    QCOMPARE(whole.segments[0].limit, std::nullopt);
}

void TestEditState::clipLengthAndEnd() {
    // The length is 5 - 2 = 3, and the end on the lane is 10 + 3 = 13, not the source's 5.
    AudioClip clip{"/m/song.m4a", TimeRange{2, 5}, 10};
    QCOMPARE(clip.length(), 3.0);
    QCOMPARE(clip.end(), 13.0);
    QCOMPARE(clip.volume, 1.0f);
    AudioClip louder = clip;
    louder.volume = 1.5f;
    QVERIFY(louder != clip);
}

MORVANE_TEST_MAIN(TestEditState)
#include "test_edit_state.moc"
