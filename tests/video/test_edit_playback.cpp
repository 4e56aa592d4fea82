// Edits played on the real player (mpv with null outputs): pieces of two files of different
// sizes at their times, the soundtrack with its music only over the clip's span, file names that
// would break an edit list, files that must not enter one, and pieces stored turned otherwise
// than the first picture, which play upright.
#include "caf_samples.h"
#include "media/mpv_frames.h"
#include "media/mpv_player.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"
#include "video/edit_playback.h"
#include "video/video_controller.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(MpvFrames::Renderer)

namespace {

constexpr int wait = 30000;

// Two seconds at 320×192 whose brightness tells the frame, as the shared counting clip's.
const QStringList largeCounting{
    "-f",       "lavfi",   "-i", "color=black:s=320x192:r=30:d=2,geq=lum='16+3*N':cb=128:cr=128",
    "-c:v",     "libx264", "-g", "15",
    "-pix_fmt", "yuv420p"};
// One second of a loud tone.
const QStringList music{"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "aac"};

std::unique_ptr<Player> mpvPlayer(MpvPlayer*& made) {
    auto player = std::make_unique<MpvPlayer>(MpvPlayer::Sound::none);
    made = player.get();
    return player;
}

// Passes requests on to an edit playback and counts its answers.
class CountingRenderer final : public EditRenderer {
public:
    CountingRenderer(const QString& cache, const QString& turned) : m_inner(cache, turned) {}

    void prepare(const QString& video, const EditState& edit, QPointer<QObject> context,
                 Done done) override {
        m_inner.prepare(video, edit, context, [this, done](Result<PlayerEdit> made) {
            ++answers;
            done(std::move(made));
        });
    }

    int answers = 0;

private:
    EditPlayback m_inner;
};

struct RealVideo {
    MpvPlayer* player = nullptr;
    VideoController video;
    std::shared_ptr<CountingRenderer> renderer;

    RealVideo(const QString& path, const QString& cache,
              const QString& turned = EditPlayback::defaultProxyFolder())
        : video(path, mpvPlayer(player), std::make_shared<AudioWarmer>()),
          renderer(std::make_shared<CountingRenderer>(cache, turned)) {
        video.setRenderer(renderer);
    }
    ~RealVideo() { video.tearDown(); }
};

int frameNumber(const QImage& image) {
    const int value = qRed(image.pixel(image.width() / 2, image.height() / 2));
    return static_cast<int>(std::lround(value / (3 * 255.0 / 219)));
}

QImage frameAt(RealVideo& open, double seconds) {
    open.video.seek(seconds);
    std::optional<QImage> shown;
    open.player->takeFrame([&](QImage image) { shown = std::move(image); });
    if (!QTest::qWaitFor([&] { return shown.has_value(); }, wait))
        return {};
    return *shown;
}

QImage shownFrame(RealVideo& open) {
    std::optional<QImage> shown;
    open.player->takeFrame([&](QImage image) { shown = std::move(image); });
    if (!QTest::qWaitFor([&] { return shown.has_value(); }, wait))
        return {};
    return *shown;
}

// The frame after playing on across the range, from its start to its end.
QImage frameAfterPlaying(RealVideo& open, TimeRange range) {
    open.video.play(range);
    if (!QTest::qWaitFor([&] { return open.video.playhead() >= range.end - 0.01; }, wait) ||
        !QTest::qWaitFor([&] { return !open.player->isRunning(); }, wait))
        return {};
    return shownFrame(open);
}

// The size of a picture of the shared halves clip (red left, blue right, 320×120, as stored) and
// where its red half is, as "320x120 red left".
QString look(const QImage& image) {
    if (image.isNull())
        return "none";
    const int width = image.width(), height = image.height();
    const bool wide = width > height;
    const auto isRed = [&](double x, double y) {
        const QColor colour = image.pixelColor(int(x * width), int(y * height));
        return colour.red() > 150 && colour.blue() < 100;
    };
    const QString side = wide ? (isRed(0.25, 0.5)   ? "left"
                                 : isRed(0.75, 0.5) ? "right"
                                                    : "nowhere")
                              : (isRed(0.5, 0.25)   ? "top"
                                 : isRed(0.5, 0.75) ? "bottom"
                                                    : "nowhere");
    return QString("%1x%2 red %3").arg(width).arg(height).arg(side);
}

// The loudness of each tenth of a second of a CAF file of 16-bit stereo samples.
QList<double> loudness(const QString& path) {
    const std::vector<qint16> samples = cafSamples(path);
    const auto count = qsizetype(samples.size());
    const qsizetype tenth = 48000 / 10 * 2;
    QList<double> levels;
    for (qsizetype start = 0; start + tenth <= count; start += tenth) {
        double sum = 0;
        for (qsizetype i = start; i < start + tenth; ++i)
            sum += double(samples[i]) * samples[i];
        levels.append(std::sqrt(sum / double(tenth)) / 32768);
    }
    return levels;
}

} // namespace

class TestEditPlayback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void piecesOfTwoFilesPlayInOrder();
    void musicSoundsOnlyOverItsSpan();
    void theLanesAloneAreMadeBeside();
    void switchingTheOwnSoundKeepsTheEditLoaded();
    void namesThatWouldBreakAnEditList_data();
    void namesThatWouldBreakAnEditList();
    void filesThatAreNoVideoStayOut_data();
    void filesThatAreNoVideoStayOut();
    void turnedPiecesPlayUpright_data();
    void turnedPiecesPlayUpright();
    void turnedCopiesAreMadeOnce();
    void turnedPiecesPlayUprightBeforeTheirCopies_data();
    void turnedPiecesPlayUprightBeforeTheirCopies();

private:
    QTemporaryDir m_dir;
    QString m_large;
    QString m_music;
};

void TestEditPlayback::initTestCase() {
    m_large = m_dir.filePath("large.mp4");
    m_music = m_dir.filePath("music.m4a");
    fixtures::writeWithFfmpeg({{m_large, largeCounting}, {m_music, music}});
}

// Three pieces, the middle one from a larger file: each shows its own frame at its time, and the
// edit plays for the sum of their lengths.
void TestEditPlayback::piecesOfTwoFilesPlayInOrder() {
    const QString small = fixtures::sharedMedia("counting.mp4");
    RealVideo open(small, m_dir.filePath("cache"));
    QTRY_VERIFY_WITH_TIMEOUT(open.video.duration() > 0, wait);
    const EditState edit{{Segment{std::nullopt, {0.5, 1.0}}, Segment{m_large, {1.0, 1.6}},
                          Segment{std::nullopt, {1.2, 1.5}}}};
    QVERIFY(open.video.apply(edit, true));
    QCOMPARE(open.video.duration(), 1.4);
    QTRY_VERIFY_WITH_TIMEOUT(open.player->isShowingEdit(), wait);

    struct Expected {
        double at;
        int width;
        int frame;
    };
    // Times on frame boundaries: an exact seek shows the first frame at or after its time.
    for (const Expected& expected : {Expected{0.2, 160, 21}, Expected{0.7, 320, 36},
                                     Expected{1.2, 160, 39}, Expected{0.0, 160, 15}}) {
        const QImage shown = frameAt(open, expected.at);
        QCOMPARE(shown.width(), expected.width);
        QCOMPARE(frameNumber(shown), expected.frame);
    }

    open.video.seek(0);
    open.video.play();
    QTRY_VERIFY_WITH_TIMEOUT(!open.video.isPlaying(), wait);
    QVERIFY2(std::abs(open.video.playhead() - 1.4) < 0.1,
             qPrintable(QString::number(open.video.playhead())));
    QVERIFY(!open.video.failed());
    QCOMPARE(open.video.editError(), std::nullopt);
}

// A second of music with 0.3 s fades from 0.5 s over a silent video: silence before and
// after, the tone in between, loudest in the middle.
void TestEditPlayback::musicSoundsOnlyOverItsSpan() {
    EditPlayback playback(m_dir.filePath("cache"));
    const QString video = fixtures::sharedMedia("counting-silent.mp4");
    const AudioClip clip{m_music, {0, 1}, 0.5, 0.8f, 0.3, 0.3};
    const EditState edit{{Segment{std::nullopt, {0, 2}}}, {clip}};
    std::optional<Result<PlayerEdit>> made;
    QObject context;
    playback.prepare(video, edit, &context, [&](Result<PlayerEdit> result) { made = result; });
    QTRY_VERIFY_WITH_TIMEOUT(made.has_value(), wait);
    QVERIFY2(made->ok(), made->ok() ? "" : qPrintable(made->error().message()));
    QCOMPARE((*made)->pieces, (QList<PlayerEdit::Piece>{{video, {0, 2}}}));
    QCOMPARE((*made)->soundtrack.size(), 1);

    const QList<double> levels = loudness((*made)->soundtrack[0].file);
    QCOMPARE(levels.size(), 20);
    for (int tenth = 0; tenth < 20; ++tenth) {
        const bool inside = tenth >= 5 && tenth < 15;
        QVERIFY2(inside ? levels[tenth] > 0.005 : levels[tenth] < 0.001,
                 qPrintable(QString("%1: %2").arg(tenth).arg(levels[tenth])));
    }
    QVERIFY(levels[10] > levels[5] && levels[10] > levels[14]);
}

namespace {

std::optional<Result<PlayerEdit>> prepared(EditPlayback& playback, const QString& video,
                                           const EditState& edit) {
    std::optional<Result<PlayerEdit>> made;
    QObject context;
    playback.prepare(video, edit, &context, [&](Result<PlayerEdit> result) { made = result; });
    if (!QTest::qWaitFor([&] { return made.has_value(); }, wait))
        return std::nullopt;
    return made;
}

// A second of music from 0.5 s over the two seconds of the counting clip's tone.
EditState musicOverTone(const QString& music) {
    return EditState{{Segment{std::nullopt, {0, 2}}}, {AudioClip{music, {0, 1}, 0.5}}};
}

} // namespace

// The soundtrack sounds all along, the lanes' sound alone only over the music. Both are made
// whichever plays, so that the edit with its own sound switched either way plays the same files.
void TestEditPlayback::theLanesAloneAreMadeBeside() {
    const QString video = fixtures::sharedMedia("counting.mp4");
    const EditState edit = musicOverTone(m_music);
    EditState off = edit;
    off.videoSoundOff = true;
    EditPlayback playback(m_dir.filePath("lanes"));
    const auto switchedOff = prepared(playback, video, off);
    QVERIFY(switchedOff && switchedOff->ok());
    QVERIFY((*switchedOff)->ownSoundOff);
    QCOMPARE((*switchedOff)->soundtrack.size(), 1);
    QCOMPARE((*switchedOff)->laneSoundtrack.size(), 1);
    const QList<double> all = loudness((*switchedOff)->soundtrack[0].file);
    const QList<double> lanes = loudness((*switchedOff)->laneSoundtrack[0].file);
    QCOMPARE(all.size(), 20);
    QCOMPARE(lanes.size(), 20);
    for (int tenth = 0; tenth < 20; ++tenth) {
        const bool inside = tenth >= 5 && tenth < 15;
        QVERIFY2(all[tenth] > 0.005, qPrintable(QString("%1: %2").arg(tenth).arg(all[tenth])));
        QVERIFY2(inside ? lanes[tenth] > 0.005 : lanes[tenth] < 0.001,
                 qPrintable(QString("%1: %2").arg(tenth).arg(lanes[tenth])));
    }

    const auto switchedOn = prepared(playback, video, edit);
    QVERIFY(switchedOn && switchedOn->ok());
    PlayerEdit expected = **switchedOff;
    expected.ownSoundOff = false;
    QCOMPARE(**switchedOn, expected);
}

// On mpv, switching the own sound off and on changes the audio track without loading the edit
// again.
void TestEditPlayback::switchingTheOwnSoundKeepsTheEditLoaded() {
    RealVideo open(fixtures::sharedMedia("counting.mp4"), m_dir.filePath("cache"));
    QTRY_VERIFY_WITH_TIMEOUT(open.video.duration() > 0, wait);
    EditState edit = musicOverTone(m_music);
    QVERIFY(open.video.apply(edit, true));
    QTRY_VERIFY_WITH_TIMEOUT(open.player->isShowingEdit(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(open.player->reportedAudioTrack(), 1, wait);
    const int shown = open.player->editsShown();

    edit.videoSoundOff = true;
    QVERIFY(open.video.apply(edit, true));
    QTRY_COMPARE_WITH_TIMEOUT(open.player->reportedAudioTrack(), 2, wait);
    edit.videoSoundOff = false;
    QVERIFY(open.video.apply(edit, true));
    QTRY_COMPARE_WITH_TIMEOUT(open.player->reportedAudioTrack(), 1, wait);
    QCOMPARE(open.player->editsShown(), shown);
    QVERIFY(open.player->isShowingEdit());
}

void TestEditPlayback::namesThatWouldBreakAnEditList_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("comma") << "a,0,1.mp4";
    QTest::newRow("semicolon") << "a;b.mp4";
    QTest::newRow("percent") << "%5%abc.mp4";
    QTest::newRow("newline") << "a\nb.mp4";
    QTest::newRow("bracket") << "[a].mp4";
}

// The larger file under the name, after a piece of the smaller: the right file plays.
void TestEditPlayback::namesThatWouldBreakAnEditList() {
    QFETCH(QString, name);
    const QString hostile = m_dir.filePath(name);
    QFile::remove(hostile);
    QVERIFY(QFile::copy(m_large, hostile));
    RealVideo open(fixtures::sharedMedia("counting.mp4"), m_dir.filePath("cache"));
    QTRY_VERIFY_WITH_TIMEOUT(open.video.duration() > 0, wait);
    QVERIFY(open.video.apply(
        EditState{{Segment{std::nullopt, {0, 0.5}}, Segment{hostile, {1.0, 1.5}}}}, true));
    QTRY_VERIFY_WITH_TIMEOUT(open.player->isShowingEdit(), wait);
    const QImage shown = frameAt(open, 0.7);
    QCOMPARE(shown.width(), 320);
    QCOMPARE(frameNumber(shown), 36);
    QCOMPARE(open.video.editError(), std::nullopt);
}

void TestEditPlayback::filesThatAreNoVideoStayOut_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("edit list named .mp4") << "edit-list.mp4";
    QTest::newRow("playlist named .mp4") << "playlist.mp4";
    QTest::newRow("text") << "text.mp4";
}

// Such a file is refused before any edit list names it: the edit can't play and the file as it
// is plays on.
void TestEditPlayback::filesThatAreNoVideoStayOut() {
    QFETCH(QString, name);
    RealVideo open(fixtures::sharedMedia("counting.mp4"), m_dir.filePath("cache"));
    QTRY_VERIFY_WITH_TIMEOUT(open.video.duration() > 0, wait);
    QVERIFY(open.video.apply(
        EditState{{Segment{std::nullopt, {0, 1}}, Segment{fixtures::sharedMedia(name), {0, 1}}}},
        true));
    QTRY_VERIFY_WITH_TIMEOUT(open.video.editError().has_value(), wait);
    QVERIFY(!open.player->isShowingEdit());
    QVERIFY(!open.video.failed());
}

// The halves clip as stored and tagged turned: upright (as the ffmpeg program shows them), the one
// tagged 90 stands with red at the bottom, the one tagged 180 has red on the right.
void TestEditPlayback::turnedPiecesPlayUpright_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("firstLook");
    QTest::addColumn<QString>("secondLook");
    QTest::newRow("standing after lying") << "halves.mov"
                                          << "turned-90.mov"
                                          << "320x120 red left"
                                          << "120x320 red bottom";
    QTest::newRow("lying after standing") << "turned-90.mov"
                                          << "halves.mov"
                                          << "120x320 red bottom"
                                          << "320x120 red left";
    QTest::newRow("upside down after standing") << "turned-90.mov"
                                                << "turned-180.mov"
                                                << "120x320 red bottom"
                                                << "320x120 red right";
}

// A second of each file: once the second piece's copy is made, the edit plays again, and the
// second piece is upright when sought into and when played into from the first.
void TestEditPlayback::turnedPiecesPlayUpright() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, firstLook);
    QFETCH(QString, secondLook);
    RealVideo open(fixtures::sharedMedia(first), m_dir.filePath("cache"), m_dir.filePath("turned"));
    QTRY_VERIFY_WITH_TIMEOUT(open.video.duration() > 0, wait);
    QVERIFY(open.video.apply(
        EditState{{Segment{std::nullopt, {0, 1}}, Segment{fixtures::sharedMedia(second), {0, 1}}}},
        true));
    QTRY_COMPARE_WITH_TIMEOUT(open.renderer->answers, 2, wait);
    QTRY_VERIFY_WITH_TIMEOUT(open.player->isShowingEdit(), wait);

    QCOMPARE(look(frameAt(open, 0.5)), firstLook);
    QCOMPARE(look(frameAt(open, 1.5)), secondLook);
    QCOMPARE(look(frameAfterPlaying(open, {0.5, 1.5})), secondLook);
    QCOMPARE(open.video.editError(), std::nullopt);
}

// The first answer plays the turned piece as it is and asks for its copy; the second plays the
// copy. The same edit again finds the copy: one answer with it, nothing written.
void TestEditPlayback::turnedCopiesAreMadeOnce() {
    const QString turned = m_dir.filePath("once");
    EditPlayback playback(m_dir.filePath("cache"), turned);
    const QString video = fixtures::sharedMedia("halves.mov");
    const QString standing = fixtures::sharedMedia("turned-90.mov");
    const EditState edit{{Segment{std::nullopt, {0, 1}}, Segment{standing, {0.25, 0.75}}}};
    QList<PlayerEdit> answers;
    QObject context;
    const auto prepare = [&] {
        answers.clear();
        playback.prepare(video, edit, &context, [&](Result<PlayerEdit> made) {
            QVERIFY2(made.ok(), made.ok() ? "" : qPrintable(made.error().message()));
            answers.append(*made);
        });
    };

    prepare();
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, wait);
    QCOMPARE(answers[0].pieces[1], (PlayerEdit::Piece{standing, {0.25, 0.75}, 270}));
    const QStringList copies = fixtures::listNames(turned);
    QCOMPARE(copies.size(), 1);
    const QString copy = turned + '/' + copies[0];
    QCOMPARE(answers[1].pieces[1], (PlayerEdit::Piece{copy, {0, 0.5}, 0}));
    QCOMPARE(answers[1].pieces[0], answers[0].pieces[0]);
    const QDateTime written = QFileInfo(copy).lastModified();

    prepare();
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, wait);
    QTest::qWait(500);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].pieces[1], (PlayerEdit::Piece{copy, {0, 0.5}, 0}));
    QCOMPARE(fixtures::listNames(turned), copies);
    QCOMPARE(QFileInfo(copy).lastModified(), written);
}

// mpv turns the pictures where the core's picture can (the OpenGL renderer); under the software
// renderer, which can't, the player turns them with a filter.
void TestEditPlayback::turnedPiecesPlayUprightBeforeTheirCopies_data() {
    QTest::addColumn<MpvFrames::Renderer>("renderer");
    QTest::newRow("turned by mpv") << MpvFrames::Renderer::openGL;
    QTest::newRow("turned by a filter") << MpvFrames::Renderer::software;
}

// Copies can't be written (their folder would be inside a file): playing on into a piece of
// another rotation, and back out of it, still shows each piece upright.
void TestEditPlayback::turnedPiecesPlayUprightBeforeTheirCopies() {
    QFETCH(MpvFrames::Renderer, renderer);
    MpvFrames::setRenderer(renderer);
    const auto unset = qScopeGuard([] { MpvFrames::setRenderer(std::nullopt); });
    const QString blocked = m_dir.filePath("blocked");
    fixtures::writeFile(blocked);
    RealVideo open(fixtures::sharedMedia("halves.mov"), m_dir.filePath("cache"),
                   blocked + "/turned");
    QTRY_VERIFY_WITH_TIMEOUT(open.video.duration() > 0, wait);
    QVERIFY(open.video.apply(EditState{{Segment{std::nullopt, {0, 1}},
                                        Segment{fixtures::sharedMedia("turned-90.mov"), {0, 1}},
                                        Segment{std::nullopt, {0, 1}}}},
                             true));
    QTRY_VERIFY_WITH_TIMEOUT(open.player->isShowingEdit(), wait);

    QCOMPARE(look(frameAfterPlaying(open, {0.5, 1.5})), "120x320 red bottom");
    QCOMPARE(look(frameAfterPlaying(open, {1.5, 2.5})), "320x120 red left");
    QCOMPARE(open.renderer->answers, 1);
}

MORVANE_TEST_MAIN(TestEditPlayback)
#include "test_edit_playback.moc"
