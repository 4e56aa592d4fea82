// Files' sound decoded in kept stretches: a stretch is silence where the file has no sound, a file
// replaced at its path is decoded anew, and stretches go least recently used first once past the
// size, or when their file is no longer wanted.
#include "media/sound_stretches.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int64_t stretchBytes = SoundStretches::stretchFrames * 2 * int64_t(sizeof(float));

// The loudest sample over frames [from, to) of the stretch, in seconds from its start.
float loudest(const SoundStretches::Samples& samples, double from, double to) {
    float peak = 0;
    const auto first = size_t(from * SoundStretches::sampleRate) * 2;
    const auto last = size_t(to * SoundStretches::sampleRate) * 2;
    for (size_t i = first; i < last; ++i)
        peak = std::max(peak, std::abs((*samples)[i]));
    return peak;
}

// The same in the right channel only.
float loudestRight(const SoundStretches::Samples& samples, double from, double to) {
    float peak = 0;
    for (auto i = size_t(from * SoundStretches::sampleRate);
         i < size_t(to * SoundStretches::sampleRate); ++i)
        peak = std::max(peak, std::abs((*samples)[2 * i + 1]));
    return peak;
}

QStringList tone(double seconds, int volumePercent) {
    return {
        "-f",   "lavfi",
        "-i",   QStringLiteral("sine=f=400:d=%1,volume=%2").arg(seconds).arg(volumePercent / 100.0),
        "-c:a", "aac"};
}

} // namespace

class TestSoundStretches : public QObject {
    Q_OBJECT

private slots:
    void aStretchIsSilentPastTheSound();
    void aReplacedFileIsDecodedAnew();
    void stretchesGoLeastRecentlyUsedFirst();
    void aLayoutOrRateThatChangesPartwayIsFollowed_data();
    void aLayoutOrRateThatChangesPartwayIsFollowed();

private:
    QTemporaryDir m_dir;
};

// A 14 s tone: its second stretch sounds for 4 s and is silent after; a third is all silence.
void TestSoundStretches::aStretchIsSilentPastTheSound() {
    const QString file = m_dir.filePath("short.m4a");
    fixtures::writeWithFfmpeg({{file, tone(14, 100)}});
    SoundStretches stretches;
    const auto second = stretches.stretch(file, 1);
    QVERIFY(second);
    QCOMPARE(qint64((*second)->size()), SoundStretches::stretchFrames * 2);
    QVERIFY(loudest(*second, 0, 3.9) > 0.05);
    QCOMPARE(loudest(*second, 4.1, 10), 0.0f);
    const auto third = stretches.stretch(file, 2);
    QVERIFY(third);
    QCOMPARE(loudest(*third, 0, 10), 0.0f);
    QVERIFY(!stretches.stretch(m_dir.filePath("missing.m4a"), 0));
}

// The same path with other sound in it, as an editor's save leaves it, gives the new sound.
void TestSoundStretches::aReplacedFileIsDecodedAnew() {
    const QString file = m_dir.filePath("replaced.m4a");
    fixtures::writeWithFfmpeg({{file, tone(5, 100)}});
    SoundStretches stretches;
    const auto loud = stretches.stretch(file, 0);
    QVERIFY(loud && loudest(*loud, 1, 4) > 0.05);
    const QString quieter = m_dir.filePath("quieter.m4a");
    fixtures::writeWithFfmpeg({{quieter, tone(6, 10)}});
    QVERIFY(QFile::remove(file) && QFile::rename(quieter, file));
    const auto quiet = stretches.stretch(file, 0);
    QVERIFY(quiet && loudest(*quiet, 1, 4) < 0.02);
    QCOMPARE(stretches.decodes(), 2);
}

// Room for two stretches: the one used last stays when a third comes, the other goes; a file no
// longer wanted loses its stretches.
void TestSoundStretches::stretchesGoLeastRecentlyUsedFirst() {
    const QString file = m_dir.filePath("long.m4a"), other = m_dir.filePath("other.m4a");
    fixtures::writeWithFfmpeg({{file, tone(30, 100)}, {other, tone(5, 100)}});
    SoundStretches stretches(2 * stretchBytes);
    QVERIFY(stretches.stretch(file, 0) && stretches.stretch(file, 1));
    QVERIFY(stretches.stretch(file, 0));
    QVERIFY(stretches.stretch(file, 2));
    QCOMPARE(stretches.decodes(), 3);
    QVERIFY(stretches.stretch(file, 0) && stretches.stretch(file, 2));
    QCOMPARE(stretches.decodes(), 3);
    QVERIFY(stretches.stretch(file, 1));
    QCOMPARE(stretches.decodes(), 4);

    QVERIFY(stretches.stretch(other, 0));
    stretches.keepOnly({other});
    QVERIFY(stretches.stretch(other, 0));
    QCOMPARE(stretches.decodes(), 5);
    QVERIFY(stretches.stretch(file, 1));
    QCOMPARE(stretches.decodes(), 6);
}

void TestSoundStretches::aLayoutOrRateThatChangesPartwayIsFollowed_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("stereo, then mono") << "stereo-then-mono.mp3";
    QTest::newRow("stereo, then mono at half the rate") << "stereo-then-mono-22k.mp3";
}

// 2 s of a tone in each part: the second part sounds on time, in both channels, and the sound ends
// where the file does.
void TestSoundStretches::aLayoutOrRateThatChangesPartwayIsFollowed() {
    QFETCH(QString, name);
    SoundStretches stretches;
    const auto first = stretches.stretch(fixtures::sharedMedia(name), 0);
    QVERIFY(first);
    QVERIFY(loudest(*first, 0.2, 1.9) > 0.05);
    QVERIFY(loudestRight(*first, 2.2, 3.9) > 0.05);
    QCOMPARE(loudest(*first, 4.2, 10), 0.0f);
}

MORVANE_TEST_MAIN(TestSoundStretches)
#include "test_sound_stretches.moc"
