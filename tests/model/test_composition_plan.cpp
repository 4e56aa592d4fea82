/*
 * Checks how an edit of segments and music clips becomes a plan for playback and export. Each test
 * builds a small edit, passes it to CompositionPlan::of with a table of media facts, and compares
 * the computed pieces, frame, lanes, ramps or sound switches with values worked out by hand. The
 * paths are keys into that table, so sizes, rotations and missing sound are set there rather than
 * read from media. The tests share constants but no changing state, and can run in any order.
 */
#include "model/composition_plan.h"
#include "support/test_home.h"

namespace {

const QString video = QStringLiteral("/v/own.mp4");
const QString phone = QStringLiteral("/v/phone.mp4");
const QString silent = QStringLiteral("/v/silent.mp4");
const QString music = QStringLiteral("/v/music.m4a");
const QString pictureOnly = QStringLiteral("/v/picture.mp4");

// Without a url the piece plays the edit's own video; the range is in that file's seconds, not the
// timeline's.
Segment piece(std::optional<QString> url, double from, double to) {
    return Segment{std::move(url), TimeRange{from, to}};
}

// The source range starts at 10 whatever the start on the lane, so a mix-up of the two shows:
// clip(8, 4) plays 10 to 14 of its file from second 8 of the edit.
AudioClip clip(double start, double length, const QString& url = music) {
    return AudioClip{url, TimeRange{10, 10 + length}, start};
}

// The values are, in order, picture, sound, size before rotation, and rotation in degrees. A file
// without an entry here counts as unknown.
const QHash<QString, MediaFacts> facts{
    {video, MediaFacts{true, true, QSizeF(1920, 1080), 0}},
    {phone, MediaFacts{true, true, QSizeF(1920, 1080), 90}},
    {silent, MediaFacts{true, false, QSizeF(1920, 1080), 0}},
    {music, MediaFacts{false, true}},
    {pictureOnly, MediaFacts{true, false, QSizeF(640, 480), 0}},
};

// An edit of the own video that lasts seconds, with the given clips on its lane.
EditState withClips(double seconds, QList<AudioClip> clips) {
    // One piece from 0 makes the edit exactly this many seconds long, which is where clips get
    // cut.
    return EditState{{piece(std::nullopt, 0, seconds)}, std::move(clips)};
}

} // namespace

class TestCompositionPlan : public QObject {
    Q_OBJECT
private slots:
    void piecesFollowOneAnotherWithTheirFilesAndSound();
    void theFirstPictureDecidesTheFrame_data();
    void theFirstPictureDecidesTheFrame();
    void overlappingClipsTakeNewLanesAndTouchingOnesShare();
    void fadesShareTheClipAndEndWhereItEnds();
    void clipsWithNothingToPlayAreLeftOut();
    void soundSwitches_data();
    void soundSwitches();
    void anEditWithoutSegmentsIsEmpty();
};

void TestCompositionPlan::piecesFollowOneAnotherWithTheirFilesAndSound() {
    // The lengths are 2, 3 and 1.5, so the pieces start at 0, 2 and 5 and the edit lasts 6.5. The
    // own video comes once without a url and once by its path; both must resolve to the same file.
    const EditState edit{{piece(std::nullopt, 4, 6), piece(silent, 1, 4), piece(video, 0, 1.5)},
                         {clip(0, 1)}};

    const CompositionPlan plan = CompositionPlan::of(video, edit, facts);

    QCOMPARE(plan.pieces.size(), 3);
    QCOMPARE(plan.pieces[0].file, video);
    QCOMPARE(plan.pieces[0].source, (TimeRange{4, 6}));
    QCOMPARE(plan.pieces[1].file, silent);
    const QList<double> starts{plan.pieces[0].start, plan.pieces[1].start, plan.pieces[2].start};
    QCOMPARE(starts, (QList<double>{0, 2, 5}));
    QCOMPARE(plan.duration, 6.5);
    QVERIFY(plan.ownSound);
    // A file without sound is silent for its piece while the others keep theirs.
    QVERIFY(plan.pieces[0].hasSound);
    QVERIFY(!plan.pieces[1].hasSound);
    QVERIFY(plan.pieces[2].hasSound);
    // Each file is listed once, in order of first use, with the lane's files after those of the
    // pieces.
    QCOMPARE(CompositionPlan::files(video, edit), (QStringList{video, silent, music}));
}

void TestCompositionPlan::theFirstPictureDecidesTheFrame_data() {
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<QList<int>>("rotations");
    QTest::addColumn<QSize>("renderSize");
    QTest::addColumn<QSize>("encoderSize");
    QTest::addColumn<bool>("fitting");
    // One rectangle for each picture, in frame units; the leading music piece has none here.
    QTest::addColumn<QList<QRectF>>("fits");

    const QSizeF wide(1920, 1080);
    const QRectF whole(0, 0, 1920, 1080);
    QTest::newRow("same size everywhere") << QList{wide, wide} << QList{0, 0} << QSize(1920, 1080)
                                          << QSize(1920, 1080) << false << QList{whole, whole};
    // Turned by 90 the second picture is 1080 by 1920. Scaled by 1080 / 1920 = 0.5625 it is 607.5
    // wide, which leaves (1920 - 607.5) / 2 = 656.25 on each side.
    QTest::newRow("portrait after landscape: scaled to the height, centred")
        << QList{wide, wide} << QList{0, 90} << QSize(1920, 1080) << QSize(1920, 1080) << true
        << QList{whole, QRectF(656.25, 0, 607.5, 1080)};
    QTest::newRow("landscape after portrait: scaled to the width, centred")
        << QList{wide, wide} << QList{270, 0} << QSize(1080, 1920) << QSize(1080, 1920) << true
        << QList{QRectF(0, 0, 1080, 1920), QRectF(0, 656.25, 1080, 607.5)};
    // The rectangles match, but the rotations differ, so fitting is still needed.
    QTest::newRow("upside down fills the same frame")
        << QList{wide, wide} << QList{0, 180} << QSize(1920, 1080) << QSize(1920, 1080) << true
        << QList{whole, whole};
    QTest::newRow("smaller picture grows to fill the frame")
        << QList{wide, QSizeF(640, 360)} << QList{0, 0} << QSize(1920, 1080) << QSize(1920, 1080)
        << true << QList{whole, whole};
    // The frame rounds to 360 while the picture keeps its 359.5, so it sits 0.25 in from the left.
    // That offset alone doesn't call for fitting.
    QTest::newRow("half a unit rounds up")
        << QList{QSizeF(359.5, 240)} << QList{0} << QSize(360, 240) << QSize(360, 240) << false
        << QList{QRectF(0.25, 0, 359.5, 240)};
    // Turned by 90, 641 by 361 becomes 361 by 641. Only the encoder's size goes up to even
    // numbers; the frame and the fit keep the odd ones.
    QTest::newRow("odd lengths grow by a line for the encoder")
        << QList{QSizeF(641, 361)} << QList{90} << QSize(361, 641) << QSize(362, 642) << false
        << QList{QRectF(0, 0, 361, 641)};
}

void TestCompositionPlan::theFirstPictureDecidesTheFrame() {
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(QList<int>, rotations);
    QFETCH(QSize, renderSize);
    QFETCH(QSize, encoderSize);
    QFETCH(bool, fitting);
    QFETCH(QList<QRectF>, fits);
    // A piece of music comes first: only pictures decide the frame.
    EditState edit{{piece(music, 0, 1)}};
    // The invented files get a table of their own, so the music's facts have to be carried over.
    QHash<QString, MediaFacts> files{{music, facts[music]}};
    for (qsizetype k = 0; k < sizes.size(); ++k) {
        const QString file = QStringLiteral("/v/%1.mp4").arg(k);
        files.insert(file, MediaFacts{true, true, sizes[k], rotations[k]});
        edit.segments.append(piece(file, 0, 1));
    }

    const CompositionPlan plan = CompositionPlan::of(video, edit, files);

    QCOMPARE(plan.renderSize, renderSize);
    QCOMPARE(plan.encoderSize(), encoderSize);
    QCOMPARE(plan.needsFitting, fitting);
    QVERIFY(!plan.pieces[0].hasVideo);
    QCOMPARE(plan.pieces[0].fit, QRectF());
    QList<QRectF> placed;
    // Skipping the music piece lines the rectangles up with the row's sizes.
    for (const CompositionPiece& each : plan.pieces.sliced(1))
        placed.append(each.fit);
    QCOMPARE(placed, fits);
}

void TestCompositionPlan::overlappingClipsTakeNewLanesAndTouchingOnesShare() {
    // Given out of order: the lanes are packed by start.
    const EditState edit =
        withClips(20, {clip(2, 3), clip(4.9995, 2), clip(0, 5), clip(4.998, 1), clip(9, 1)});

    // By start: 0 opens the first lane until 5, 2 overlaps it and opens a second, also until 5.
    // 4.998 is 0.002 too early for both and opens a third. 4.9995 is only 0.0005 early, which
    // counts as touching, so it joins the first lane, and 9 goes there too, the first lane with
    // room.
    const CompositionPlan plan = CompositionPlan::of(video, edit, facts);

    QList<QList<double>> starts;
    QList<double> ends;
    for (const MusicLane& lane : plan.lanes) {
        starts.append(QList<double>{});
        for (const LaneClip& each : lane.clips)
            starts.last().append(each.start);
        ends.append(lane.end);
    }
    QCOMPARE(starts, (QList<QList<double>>{{0, 4.9995, 9}, {2}, {4.998}}));
    QCOMPARE(ends.size(), 3);
    QCOMPARE(ends[0], 10.0);
    QCOMPARE(ends[1], 5.0);
    QCOMPARE(ends[2], 5.998);
}

void TestCompositionPlan::fadesShareTheClipAndEndWhereItEnds() {
    // The fades ask for 3 + 3 seconds of a clip that lasts 4, so each gets 2: up from 1 to 3, down
    // from 3 to 5.
    AudioClip faded = clip(1, 4);
    faded.fadeIn = 3;
    faded.fadeOut = 3;
    faded.volume = 0.5;
    // Running from 8 to 12 in an edit of 10 seconds, it is cut to 2 seconds, and its fade moves
    // with the cut to run from 9 to 10.
    AudioClip pastTheEnd = clip(8, 4);
    pastTheEnd.fadeOut = 1;

    const CompositionPlan plan =
        CompositionPlan::of(video, withClips(10, {faded, pastTheEnd}), facts);

    QCOMPARE(plan.lanes.size(), 1);
    const LaneClip& first = plan.lanes[0].clips[0];
    QCOMPARE(first.volume, 0.5f);
    // A ramp holds start, length, and the volumes it goes from and to. The peak is the clip's own
    // volume, 0.5, not 1.
    QCOMPARE(first.ramps, (QList<VolumeRamp>{{1, 2, 0, 0.5f}, {3, 2, 0.5f, 0}}));
    const LaneClip& cut = plan.lanes[0].clips[1];
    QCOMPARE(cut.length, 2.0);
    QCOMPARE(cut.sourceStart, 10.0);
    QCOMPARE(cut.ramps, (QList<VolumeRamp>{{9, 1, 1, 0}}));
    QCOMPARE(cut.end(), plan.duration);
}

void TestCompositionPlan::clipsWithNothingToPlayAreLeftOut() {
    // In turn: starting at the end, starting after it, about 0.01 left before it, only 0.01 long,
    // a file without sound, a file without facts. The last has 0.02 left, which is enough to stay.
    const EditState edit = withClips(
        10, {clip(10, 2), clip(12, 1), clip(9.99, 1), clip(1, 0.01), clip(2, 1, pictureOnly),
             clip(3, 1, QStringLiteral("/v/unknown.mp3")), clip(9.98, 1)});

    const CompositionPlan plan = CompositionPlan::of(video, edit, facts);

    QCOMPARE(plan.lanes.size(), 1);
    QCOMPARE(plan.lanes[0].clips.size(), 1);
    QCOMPARE(plan.lanes[0].clips[0].start, 9.98);
    QCOMPARE(plan.lanes[0].clips[0].length, 10 - 9.98);
}

void TestCompositionPlan::soundSwitches_data() {
    QTest::addColumn<bool>("detached");
    QTest::addColumn<bool>("soundOff");
    QTest::addColumn<bool>("laneOff");
    QTest::addColumn<bool>("ownSound");
    QTest::addColumn<int>("lanes");

    QTest::newRow("all on") << false << false << false << true << 1;
    // Detaching and switching off each silence the own sound by themselves, and neither touches
    // the music lane.
    QTest::newRow("own sound detached") << true << false << false << false << 1;
    QTest::newRow("video sound off") << false << true << false << false << 1;
    QTest::newRow("lane off") << false << false << true << true << 0;
    QTest::newRow("all off") << true << true << true << false << 0;
}

void TestCompositionPlan::soundSwitches() {
    QFETCH(bool, detached);
    QFETCH(bool, soundOff);
    QFETCH(bool, laneOff);
    QFETCH(bool, ownSound);
    QFETCH(int, lanes);
    EditState edit = withClips(5, {clip(0, 2)});
    edit.videoAudioMuted = detached;
    edit.videoSoundOff = soundOff;
    edit.audioTrackOff = laneOff;

    const CompositionPlan plan = CompositionPlan::of(video, edit, facts);

    QCOMPARE(plan.ownSound, ownSound);
    QCOMPARE(plan.pieces[0].hasSound, ownSound);
    QCOMPARE(plan.lanes.size(), lanes);
    // A lane that is off also keeps its music out of the list of files.
    QCOMPARE(CompositionPlan::files(video, edit).contains(music), lanes > 0);
}

void TestCompositionPlan::anEditWithoutSegmentsIsEmpty() {
    const CompositionPlan plan = CompositionPlan::of(video, EditState{{}, {clip(0, 2)}}, facts);

    // The clip is dropped, as there is no edit for it to play under. Own sound stays true because
    // it reflects the switches, not whether a piece has sound.
    QCOMPARE(plan, CompositionPlan{.ownSound = true});
    // Rounding up for the encoder must not turn an empty frame into a real size.
    QVERIFY(plan.encoderSize().isEmpty());
}

MORVANE_TEST_MAIN(TestCompositionPlan)
#include "test_composition_plan.moc"
