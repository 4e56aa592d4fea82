#pragma once

#include "fake_player.h"
#include "video/audio_warmer.h"
#include "video/video_controller.h"
#include "video/video_frames.h"

#include <memory>

// A controller on a fake player over a real file, with its frames made by real workers: the
// player says how long the file is, the frames come from the file itself.
struct FramedVideo {
    FakePlayer* player = nullptr;
    FrameWorkers& workers;
    StoryboardCache& storyboards;
    std::shared_ptr<AudioWarmer> warmer = std::make_shared<AudioWarmer>();
    VideoController video;
    VideoFrames* frames;

    FramedVideo(const QString& path, FrameWorkers& sharedWorkers, StoryboardCache& cache)
        : workers(sharedWorkers), storyboards(cache), video(path, made(player), warmer),
          frames(new VideoFrames(video, workers, storyboards)) {}
    ~FramedVideo() { video.tearDown(); }

private:
    static std::unique_ptr<Player> made(FakePlayer*& player) {
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        return fake;
    }
};
