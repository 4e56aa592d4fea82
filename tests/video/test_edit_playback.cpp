// Edits played on the real player (mpv with null outputs): pieces of two files of different
// sizes at their times, the soundtrack with its music only over the clip's span, file names that
// would break an edit list, and files that must not enter one.
#include "media/mpv_player.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"
#include "video/edit_playback.h"
#include "video/video_controller.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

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

struct RealVideo {
    MpvPlayer* player = nullptr;
    VideoController video;

    RealVideo(const QString& path, const QString& cache)
        : video(path, mpvPlayer(player), std::make_shared<AudioWarmer>()) {
        video.setRenderer(std::make_shared<EditPlayback>(cache));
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

// The loudness of each tenth of a second of a CAF file of 16-bit stereo samples.
QList<double> loudness(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The data chunk: its name, its size in 8 bytes and an edit count in 4 before the samples.
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return {};
    const qsizetype first = data + 16;
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData() + first);
    const qsizetype count = (bytes.size() - first) / 2;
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
    void namesThatWouldBreakAnEditList_data();
    void namesThatWouldBreakAnEditList();
    void filesThatAreNoVideoStayOut_data();
    void filesThatAreNoVideoStayOut();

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

MORVANE_TEST_MAIN(TestEditPlayback)
#include "test_edit_playback.moc"
