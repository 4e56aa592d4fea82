#include "media/mpv_client.h"
#include "media/mpv_player.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

// Playing sound must leave the termination signal to the program: a library that takes it over
// for a moment while mpv probes the sound outputs swallows a session's or a user's request to
// quit that comes then, and the program runs on.
class TestMpvSignals : public QObject {
    Q_OBJECT
private slots:
    void playingSoundNeverTakesTheTerminationSignal();
};

void TestMpvSignals::playingSoundNeverTakesTheTerminationSignal() {
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.mp4");
    fixtures::writeWithFfmpeg(
        {{path,
          {"-f", "lavfi", "-i", "testsrc=s=160x120:r=30:d=2", "-f", "lavfi", "-i", "sine=d=2",
           "-pix_fmt", "yuv420p", "-c:v", "libx264", "-c:a", "aac"}}});
    // As in the program, which leaves the signal to its default; the test library catches it.
    struct sigaction kept {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &byDefault, &kept);
    std::atomic<bool> playing = true;
    std::atomic<bool> takenOver = false;
    std::thread watch([&] {
        while (playing) {
            struct sigaction current {};
            sigaction(SIGTERM, nullptr, &current);
            if (current.sa_handler != SIG_DFL)
                takenOver = true;
        }
    });
    bool played = false;
    {
        MpvPlayer player(MpvPlayer::Sound::system);
        player.open(path);
        player.start(1);
        played = QTest::qWaitFor([&] { return player.position() > 0.5; }, 30000);
    }
    playing = false;
    watch.join();
    sigaction(SIGTERM, &kept, nullptr);
    QVERIFY(played);
    QVERIFY(!takenOver);
}

MORVANE_TEST_MAIN(TestMpvSignals)
#include "test_mpv_signals.moc"
