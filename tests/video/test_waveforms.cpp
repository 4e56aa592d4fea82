// The outlines of files' sound are read once per run in the background: asking again while a
// read runs starts no second one, a failed file is never read again, and the outline is there
// once the cache said it changes.
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/waveforms.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

namespace {

// The real reader, counting its reads.
struct CountingReader {
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);

    Waveforms::Reader reader() const {
        return [reads = reads](const QString& path, const std::function<bool()>& cancelled) {
            ++*reads;
            return audio_peaks::read(path, cancelled);
        };
    }
};

} // namespace

class TestWaveforms : public QObject {
    Q_OBJECT
private slots:
    void aFileIsReadOnce();
    void aFailedFileIsNotReadAgain();
    void goingStopsReadsUnderWay();
};

void TestWaveforms::aFileIsReadOnce() {
    CountingReader counting;
    Waveforms waveforms(counting.reader());
    QSignalSpy changes(&waveforms, &Waveforms::willChange);
    const QString song = fixtures::sharedMedia("song.mp3");

    QVERIFY(!waveforms.wave(song));
    QVERIFY(!waveforms.wave(song));
    QVERIFY(waveforms.isLoading(song));
    QTRY_COMPARE(changes.count(), 1);
    const std::optional<AudioPeaks> wave = waveforms.wave(song);
    QVERIFY(wave);
    QVERIFY(wave->peaks.size() >= 19 && wave->peaks.size() <= 21);
    QVERIFY(!waveforms.isLoading(song));
    QCOMPARE(counting.reads->load(), 1);
}

void TestWaveforms::aFailedFileIsNotReadAgain() {
    CountingReader counting;
    Waveforms waveforms(counting.reader());
    const QString silent = fixtures::sharedMedia("counting-silent.mp4");
    const QString song = fixtures::sharedMedia("song.wav");
    QSignalSpy changes(&waveforms, &Waveforms::willChange);

    QVERIFY(!waveforms.wave(silent));
    // A later file's outline arrives; by then the first read has long failed.
    QVERIFY(!waveforms.wave(song));
    QTRY_COMPARE(counting.reads->load(), 2);
    QTRY_COMPARE(changes.count(), 1);
    QVERIFY(!waveforms.wave(silent));
    QVERIFY(waveforms.wave(song));
    QCOMPARE(counting.reads->load(), 2);
    QCOMPARE(changes.count(), 1);
}

// The cache goes while a read of a long file runs: the read is told to stop and nothing arrives.
void TestWaveforms::goingStopsReadsUnderWay() {
    std::atomic<bool> stopped = false;
    std::atomic<bool> started = false;
    {
        Waveforms waveforms([&](const QString&, const std::function<bool()>& cancelled) {
            started = true;
            while (!cancelled())
                QThread::msleep(1);
            stopped = true;
            return std::optional<AudioPeaks>();
        });
        QVERIFY(!waveforms.wave(QStringLiteral("/nowhere/long.mp3")));
        QTRY_VERIFY(started.load());
    }
    QVERIFY(stopped.load());
}

MORVANE_TEST_MAIN(TestWaveforms)
#include "test_waveforms.moc"
