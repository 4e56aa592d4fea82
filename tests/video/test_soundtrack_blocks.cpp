// Playback's soundtrack mixed in blocks: it sounds as the exporter's filter graph renders the same
// plan, fades and volumes included, across the files' stretches and the blocks' edges; a change
// renders only the blocks from where it lies, from sound already decoded; and the cache folder is
// swept of unused blocks, never of one in use.
#include "caf_samples.h"
#include "media/encoder.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/soundtrack.h"
#include "video/soundtrack_blocks.h"
#include "video/soundtrack_cache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int rate = soundtrack::sampleRate;

// The 16-bit stereo samples of a CAF file, as floats.
std::vector<float> samplesOf(const QString& path) {
    const std::vector<qint16> samples = cafSamples(path);
    std::vector<float> made(samples.size());
    for (size_t i = 0; i < made.size(); ++i)
        made[i] = float(samples[i]) / 32767.0f;
    return made;
}

CompositionPiece piece(const QString& file, TimeRange source, double start, bool sound = true) {
    return CompositionPiece{file, source, start, false, sound};
}

// A clip of the lane with its fades in and out, as the plan makes them.
LaneClip clip(const QString& file, double from, double start, double length, float volume,
              double fadeIn, double fadeOut) {
    LaneClip made{file, from, start, length, volume};
    if (fadeIn > 0)
        made.ramps.append({start, fadeIn, 0, 1});
    if (fadeOut > 0)
        made.ramps.append({start + length - fadeOut, fadeOut, 1, 0});
    return made;
}

} // namespace

class TestSoundtrackBlocks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void blocksSoundAsTheFilterGraph_data();
    void blocksSoundAsTheFilterGraph();
    void aChangeRendersOnlyTheBlocksFromIt_data();
    void aChangeRendersOnlyTheBlocksFromIt();
    void theSweepSparesBlocksInUse();

private:
    QString m_tone, m_music;
    QTemporaryDir m_dir;
    std::vector<float> m_graph, m_blocks;
};

void TestSoundtrackBlocks::initTestCase() {
    m_tone = m_dir.filePath("tone.m4a");
    m_music = m_dir.filePath("music.m4a");
    // A video's sound at the soundtrack's rate, and music at another.
    fixtures::writeWithFfmpeg(
        {{m_tone, {"-f", "lavfi", "-i", "sine=f=300:d=40:sample_rate=48000", "-c:a", "aac"}},
         {m_music,
          {"-f", "lavfi", "-i", "sine=f=500:d=40:sample_rate=44100", "-ac", "2", "-c:a", "aac"}}});
    // A piece crossing the tone's stretches, a silent piece, one crossing the first block's end;
    // a clip fading in and out, and one on a second lane, louder, crossing the blocks' edge.
    CompositionPlan plan;
    plan.ownSound = true;
    plan.duration = 63.5;
    plan.pieces = {piece(m_tone, {5, 35}, 0), piece(m_tone, {0, 3}, 30, false),
                   piece(m_tone, {2.5, 33}, 33)};
    plan.lanes = {MusicLane{{clip(m_music, 1, 4, 20, 0.7f, 2, 3)}, 24},
                  MusicLane{{clip(m_music, 0, 50, 12, 1.3f, 0, 4)}, 62}};

    encoder::Job job = soundtrack::job(plan, {0, plan.duration});
    job.target = m_dir.filePath("graph.caf");
    job.container = "caf";
    QVERIFY(encoder::encode(job));
    m_graph = samplesOf(job.target);

    SoundtrackCache cache(m_dir.filePath("blocks"));
    QList<soundtrack::Block> missing;
    const QList<PlayerEdit::Piece> track = cache.track(plan, missing);
    QCOMPARE(track.size(), 2);
    QVERIFY(cache.render(missing, [] { return false; }));
    for (const PlayerEdit::Piece& block : track) {
        const std::vector<float> samples = samplesOf(block.file);
        QCOMPARE(qint64(samples.size()), qint64(std::llround(block.source.duration() * rate) * 2));
        m_blocks.insert(m_blocks.end(), samples.begin(), samples.end());
    }
    QCOMPARE(m_blocks.size(), m_graph.size());
}

void TestSoundtrackBlocks::blocksSoundAsTheFilterGraph_data() {
    QTest::addColumn<double>("at");
    QTest::addColumn<bool>("sounds");
    QTest::newRow("tone alone") << 1.0 << true;
    QTest::newRow("fading in") << 5.0 << true;
    QTest::newRow("the tone's stretch edge") << 4.99 << true;
    QTest::newRow("full music") << 12.0 << true;
    QTest::newRow("fading out") << 22.5 << true;
    QTest::newRow("tone to silence") << 29.99 << true;
    QTest::newRow("silent piece") << 31.0 << false;
    // Both decoders start before the piece: a decoder starting where it starts would be silent
    // over its first few milliseconds.
    QTest::newRow("next piece started") << 33.0 << true;
    QTest::newRow("louder lane") << 52.0 << true;
    QTest::newRow("the blocks' edge") << 59.99 << true;
    QTest::newRow("second block") << 61.0 << true;
    QTest::newRow("the end") << 63.48 << true;
}

// Every sample of 20 ms from the time matches the graph's within a small tolerance: the last bit
// of 16 bits, or where a fade or its end lies near, the graph's gain, which steps once per frame of
// sound (a sample's shift would show several times the tolerance).
void TestSoundtrackBlocks::blocksSoundAsTheFilterGraph() {
    QFETCH(double, at);
    QFETCH(bool, sounds);
    const size_t first = size_t(std::llround(at * rate)) * 2, count = rate / 50 * 2;
    QVERIFY(first + count <= m_graph.size());
    double loudest = 0, worst = 0;
    for (size_t i = first; i < first + count; ++i) {
        loudest = std::max(loudest, double(std::abs(m_graph[i])));
        worst = std::max(worst, double(std::abs(m_blocks[i] - m_graph[i])));
    }
    QVERIFY2(sounds ? loudest > 0.05 : loudest == 0, qPrintable(QString::number(loudest)));
    QVERIFY2(worst < 0.002, qPrintable(QString::number(worst)));
}

void TestSoundtrackBlocks::aChangeRendersOnlyTheBlocksFromIt_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("kept");
    QTest::newRow("a piece trimmed in the second block") << "trim fourth" << 1;
    QTest::newRow("a clip louder in the last block") << "louder last clip" << 2;
    QTest::newRow("the first piece trimmed") << "trim first" << 0;
    QTest::newRow("the sound switched off") << "own sound off" << 0;
}

// Five pieces of 30 s make blocks of [0, 60), [60, 120) and [120, 150). After a change, the
// blocks before it are the same files, the others are missing, and they are mixed from the
// stretches already decoded.
void TestSoundtrackBlocks::aChangeRendersOnlyTheBlocksFromIt() {
    QFETCH(QString, change);
    QFETCH(int, kept);
    CompositionPlan plan;
    plan.ownSound = true;
    for (int k = 0; k < 5; ++k)
        plan.pieces.append(piece(m_tone, {2, 32}, 30 * k));
    plan.duration = 150;
    plan.lanes = {
        MusicLane{{clip(m_music, 0, 20, 30, 1, 1, 1), clip(m_music, 0, 125, 20, 1, 1, 1)}, 145}};
    SoundtrackCache cache(m_dir.filePath("change-" + change));
    QList<soundtrack::Block> missing;
    const QList<PlayerEdit::Piece> before = cache.track(plan, missing);
    QCOMPARE(before.size(), 3);
    QVERIFY(cache.render(missing, [] { return false; }));
    const int decoded = cache.stretches().decodes();

    if (change == "trim fourth" || change == "trim first") {
        const qsizetype trimmed = change == "trim first" ? 0 : 3;
        plan.pieces[trimmed].source.end -= 1;
        for (qsizetype k = trimmed + 1; k < plan.pieces.size(); ++k)
            plan.pieces[k].start -= 1;
        plan.duration -= 1;
    } else if (change == "louder last clip") {
        plan.lanes[0].clips[1].volume = 1.5;
    } else {
        plan = soundtrack::lanesOnly(plan);
    }
    missing.clear();
    const QList<PlayerEdit::Piece> after = cache.track(plan, missing);
    QCOMPARE(after.size(), 3);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(after[k] == before[k], k < kept);
    QCOMPARE(missing.size(), 3 - kept);
    QVERIFY(cache.render(missing, [] { return false; }));
    QCOMPARE(cache.stretches().decodes(), decoded);
    for (const PlayerEdit::Piece& block : after)
        QVERIFY(QFile::exists(block.file));
}

// Blocks unused for long go, and the oldest go while the folder passes its limit; blocks in use,
// hidden temporaries and other files stay whatever their age.
void TestSoundtrackBlocks::theSweepSparesBlocksInUse() {
    const QString folder = m_dir.filePath("sweep");
    QVERIFY(QDir().mkpath(folder));
    const QDateTime now = QDateTime::currentDateTime();
    struct File {
        QString name;
        int daysOld;
        bool inUse;
        bool stays;
    };
    const QList<File> files{
        {"old.caf", 30, false, false},     {"old-in-use.caf", 30, true, true},
        {"recent.caf", 1, false, true},    {"older-recent.caf", 2, false, false},
        {"new-in-use.caf", 0, true, true}, {".morvane-soundtrack-x", 30, false, true},
        {"other.txt", 30, false, true},
    };
    QSet<QString> inUse;
    for (const File& made : files) {
        QFile file(folder + '/' + made.name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
        file.flush();
        QVERIFY(file.setFileTime(now.addDays(-made.daysOld), QFileDevice::FileModificationTime));
        if (made.inUse)
            inUse.insert(file.fileName());
    }
    // Room for three blocks: the two in use and the most recent other.
    SoundtrackCache::sweep(folder, inUse, now.addDays(-7), 3000);
    for (const File& made : files)
        QVERIFY2(QFile::exists(folder + '/' + made.name) == made.stays, qPrintable(made.name));
}

MORVANE_TEST_MAIN(TestSoundtrackBlocks)
#include "test_soundtrack_blocks.moc"
