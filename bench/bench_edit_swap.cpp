// How long an applied edit takes to play on mpv (null outputs): edits of 1, 10 and 60 minutes made
// of one-minute pieces of a generated video, with music clips on the lane. For each length it
// prints the first play of the edit (every soundtrack block mixed) and the swap to a changed
// edit (one piece trimmed, one music clip louder), as a user's next step, each with the time the
// edit took to be made before mpv loaded it. Each length starts from a soundtrack cache of its
// own, empty, so that no length plays blocks a shorter one mixed. Goal: a swap under 0.5 s at 10
// minutes. The media and the soundtracks live in a temporary folder removed at the end.
#include "media/mpv_player.h"
#include "median.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"
#include "video/edit_playback.h"
#include "video/video_controller.h"
#include "wait_for.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int timeoutMs = 600000;
constexpr double pieceLength = 60;

// Music clips of 50 s every 75 s with fades.
QList<AudioClip> musicLane(const QString& music, double length) {
    QList<AudioClip> clips;
    for (double start = 5; start + 50 < length; start += 75)
        clips.append(AudioClip{music, {10, 60}, start, 0.7f, 2, 3});
    return clips;
}

EditState editOf(const QString& video, int minutes, const QString& music) {
    EditState edit;
    for (int minute = 0; minute < minutes; ++minute)
        edit.segments.append(
            Segment{minute % 2 ? std::optional(video) : std::nullopt, {0, pieceLength}});
    edit.audio = musicLane(music, minutes * pieceLength);
    return edit;
}

// The user's next step: the middle piece a second shorter and one clip louder.
EditState changed(EditState edit) {
    Segment& middle = edit.segments[edit.segments.size() / 2];
    middle.source.end -= 1;
    edit.audio[edit.audio.size() / 2].volume = 1;
    return edit;
}

// Passes requests on and notes when the last answer came.
class TimedRenderer final : public EditRenderer {
public:
    explicit TimedRenderer(std::shared_ptr<EditRenderer> renderer)
        : m_renderer(std::move(renderer)) {}

    void prepare(const QString& video, const EditState& edit, QPointer<QObject> context,
                 Done done) override {
        m_renderer->prepare(video, edit, context, [this, done](Result<PlayerEdit> made) {
            answered = std::chrono::steady_clock::now();
            done(std::move(made));
        });
    }

    std::chrono::steady_clock::time_point answered;

private:
    std::shared_ptr<EditRenderer> m_renderer;
};

struct Shown {
    double made;
    double playing;
};

// The time until the edit is made, and until it plays.
Shown untilShown(VideoController& video, MpvPlayer& player, TimedRenderer& renderer,
                 const EditState& edit) {
    const int before = player.editsShown();
    const auto start = std::chrono::steady_clock::now();
    const double playing = elapsedMs([&] {
        video.apply(edit, true);
        waitFor([&] { return player.editsShown() > before; }, timeoutMs);
    });
    return {std::chrono::duration<double, std::milli>(renderer.answered - start).count(), playing};
}

void measure(int minutes, const QString& video, const QString& other, const QString& music,
             const QString& cache) {
    auto made = std::make_unique<MpvPlayer>(MpvPlayer::Sound::none);
    MpvPlayer& player = *made;
    VideoController controller(video, std::move(made), std::make_shared<AudioWarmer>());
    auto renderer =
        std::make_shared<TimedRenderer>(std::make_shared<EditPlayback>(cache, cache + "/turned"));
    controller.setRenderer(renderer);
    waitFor([&] { return controller.duration() > 0; }, timeoutMs);
    controller.seek(minutes * pieceLength / 2);
    const EditState edit = editOf(other, minutes, music);
    const Shown first = untilShown(controller, player, *renderer, edit);
    const Shown swap = untilShown(controller, player, *renderer, changed(edit));
    std::printf("  %2d-minute edit, %3lld music clips: first play %7.1f ms (made in %7.1f), "
                "swap %7.1f ms (made in %6.1f)%s\n",
                minutes, static_cast<long long>(edit.audio.size()), first.playing, first.made,
                swap.playing, swap.made, minutes == 10 ? "   (goal: swap < 500 ms)" : "");
    controller.tearDown();
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString video = dir.filePath("video.mp4"), other = dir.filePath("other.mp4"),
                  music = dir.filePath("music.m4a");
    const QStringList clip{"-f",   "lavfi",   "-i",       "testsrc2=s=640x360:r=30:d=60",
                           "-f",   "lavfi",   "-i",       "sine=f=300:d=60",
                           "-c:v", "libx264", "-preset",  "ultrafast",
                           "-g",   "60",      "-pix_fmt", "yuv420p",
                           "-c:a", "aac",     "-shortest"};
    fixtures::writeWithFfmpeg({{video, clip},
                               {other, clip},
                               {music, {"-f", "lavfi", "-i", "sine=f=500:d=70", "-c:a", "aac"}}});
    std::printf("Edit swap on mpv (null outputs)\n");
    for (int minutes : {1, 10, 60})
        measure(minutes, video, other, music, dir.filePath(QString("cache-%1").arg(minutes)));
    return 0;
}
