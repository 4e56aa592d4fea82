// The outline of a file's sound: twenty peaks a second at 8 kHz mono, divided by the loudest,
// and none for files without readable sound.
#include "media/audio_peaks.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QTest>

#include <vector>

class TestAudioPeaks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bucketsTakeTheLoudestSample();
    void filesGiveTwentyPeaksASecond_data();
    void filesGiveTwentyPeaksASecond();
    void aQuietFileStaysLow();
    void filesWithoutSoundHaveNone_data();
    void filesWithoutSoundHaveNone();
    void aLayoutOrRateThatChangesPartwayIsFollowed_data();
    void aLayoutOrRateThatChangesPartwayIsFollowed();

private:
    QString made(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestAudioPeaks::initTestCase() {
    const auto sound = [this](const QString& name, const QString& source) {
        return fixtures::FfmpegOutput{made(name), {"-f", "lavfi", "-i", source}};
    };
    fixtures::writeWithFfmpeg({
        sound("half.wav", "sine=f=440:r=8000:d=0.5"),
        sound("blip.wav", "sine=f=440:r=8000:d=0.04"),
        sound("silence.wav", "anullsrc=r=8000:cl=mono,atrim=duration=1"),
        sound("quiet.wav", "aevalsrc=0.02*sin(2*PI*440*t):s=8000:d=1"),
        sound("stereo.m4a", "sine=f=440:r=44100:d=3,pan=stereo|c0=c0|c1=c0"),
    });
}

void TestAudioPeaks::bucketsTakeTheLoudestSample() {
    using audio_peaks::bucketSamples;
    std::vector<int16_t> samples(bucketSamples * 2 + 10, 0);
    samples[5] = -32768;
    samples[bucketSamples + 7] = 8192;
    samples[bucketSamples * 2 + 3] = 30000;
    audio_peaks::Buckets buckets;
    // Handed in two pieces that split a bucket.
    buckets.add(samples.data(), 150);
    buckets.add(samples.data() + 150, qsizetype(samples.size()) - 150);
    const std::optional<QList<float>> peaks = buckets.normalised();
    QVERIFY(peaks);
    // The short last bucket, with the loudest sample of all, is dropped.
    QCOMPARE(peaks->size(), 2);
    QCOMPARE(peaks->at(0), 1.0f);
    QVERIFY(qAbs(peaks->at(1) - 8192.0f / 32767.0f) < 1e-4f);
    QVERIFY(!audio_peaks::Buckets().normalised());
}

void TestAudioPeaks::filesGiveTwentyPeaksASecond_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::addColumn<float>("loudest");
    QTest::newRow("half a second") << made("half.wav") << 10 << 10 << 1.0f;
    QTest::newRow("silence") << made("silence.wav") << 20 << 20 << 0.0f;
    // Resampled from 44.1 kHz stereo: a few samples may go either way at the end.
    QTest::newRow("stereo AAC") << made("stereo.m4a") << 59 << 61 << 1.0f;
    QTest::newRow("video's sound") << fixtures::sharedMedia("counting.mp4") << 39 << 41 << 1.0f;
}

void TestAudioPeaks::filesGiveTwentyPeaksASecond() {
    QFETCH(QString, file);
    QFETCH(int, least);
    QFETCH(int, most);
    QFETCH(float, loudest);
    const std::optional<AudioPeaks> read = audio_peaks::read(file);
    QVERIFY(read);
    QVERIFY2(read->peaks.size() >= least && read->peaks.size() <= most,
             qPrintable(QString::number(read->peaks.size())));
    QCOMPARE(*std::max_element(read->peaks.begin(), read->peaks.end()), loudest);
    QVERIFY(*std::min_element(read->peaks.begin(), read->peaks.end()) >= 0);
    QVERIFY(read->duration > 0);
}

// A file whose loudest sample is 0.02 of full scale reaches 0.4 of the height, not all of it.
void TestAudioPeaks::aQuietFileStaysLow() {
    const std::optional<AudioPeaks> read = audio_peaks::read(made("quiet.wav"));
    QVERIFY(read);
    const float loudest = *std::max_element(read->peaks.begin(), read->peaks.end());
    QVERIFY2(qAbs(loudest - 0.4f) < 0.01f, qPrintable(QString::number(loudest)));
}

void TestAudioPeaks::filesWithoutSoundHaveNone_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("shorter than one peak") << made("blip.wav");
    QTest::newRow("video without sound") << fixtures::sharedMedia("counting-silent.mp4");
    QTest::newRow("text named as a video") << fixtures::sharedMedia("text.mp4");
    QTest::newRow("playlist named as a video") << fixtures::sharedMedia("playlist.mp4");
    QTest::newRow("missing") << made("missing.mp3");
}

void TestAudioPeaks::filesWithoutSoundHaveNone() {
    QFETCH(QString, file);
    QVERIFY(!audio_peaks::read(file));
}

void TestAudioPeaks::aLayoutOrRateThatChangesPartwayIsFollowed_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("stereo, then mono") << "stereo-then-mono.mp3";
    QTest::newRow("stereo, then mono at half the rate") << "stereo-then-mono-22k.mp3";
}

// 2 s of a steady tone in each part: both parts are read whole and keep their level. The joint
// is left out: the decoder itself clicks there.
void TestAudioPeaks::aLayoutOrRateThatChangesPartwayIsFollowed() {
    QFETCH(QString, name);
    const std::optional<AudioPeaks> read = audio_peaks::read(fixtures::sharedMedia(name));
    QVERIFY(read);
    QVERIFY2(read->peaks.size() >= 79 && read->peaks.size() <= 83,
             qPrintable(QString::number(read->peaks.size())));
    QVERIFY2(read->duration > 4 && read->duration < 4.2,
             qPrintable(QString::number(read->duration)));
    for (const auto& [first, last] : {std::pair{2, 38}, std::pair{43, 78}}) {
        const auto part = read->peaks.mid(first, last - first);
        const auto [lowest, highest] = std::minmax_element(part.begin(), part.end());
        QVERIFY2(*lowest > 0.1f && *lowest > 0.9f * *highest,
                 qPrintable(QString("%1: %2 to %3").arg(first).arg(*lowest).arg(*highest)));
    }
}

MORVANE_TEST_MAIN(TestAudioPeaks)
#include "test_audio_peaks.moc"
