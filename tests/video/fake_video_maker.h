#pragma once

#include "fake_player.h"
#include "model/video_editing.h"
#include "video/audio_warmer.h"
#include "video/video_controller.h"

#include <memory>

// The model's video maker with each controller on a fake player; `player` follows the one made
// last, so that a test can make it report as mpv would.
template <typename PlayerPointer>
VideoEditing::VideoMaker fakeVideoMaker(PlayerPointer& player,
                                        std::shared_ptr<AudioWarmer> warmer) {
    return [&player, warmer = std::move(warmer)](const QString& url, float speed,
                                                 const std::optional<EditState>& edit) {
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        return std::make_shared<VideoController>(url, std::move(fake), warmer, speed, edit);
    };
}
