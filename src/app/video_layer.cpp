/*
 * Assembles the video pieces this build offers into one value of functions and shared objects.
 * Nothing is opened here: openVideo, preview and preload do their work when called, while the
 * sound warmer starts at once.
 */
#include "app/video_layer.h"

#include "media/frame_grabber.h"
#include "media/mpv_client.h"
#include "media/mpv_player.h"
#include "model/gallery_model.h"
#include "video/audio_warmer.h"
#include "video/clip_exporter.h"
#include "video/edit_playback.h"
#include "video/ffmpeg_media_reader.h"
#include "video/mpv_music_preview.h"
#include "video/video_controller.h"

VideoLayer VideoLayer::available() {
    VideoLayer layer;
    layer.thumbnail = FrameGrabber::thumbnail;
    // The sound output is warmed once at launch and then while a video is open.
    auto warmer = std::make_shared<AudioWarmer>();
    warmer->prewarm();
    auto edits = std::make_shared<EditPlayback>();
    // The closure holds shared pointers to the warmer and the edit playback, so every controller
    // it makes uses the same two and they outlive this function.
    layer.openVideo = [warmer, edits](const QString& url, float speed,
                                      const std::optional<EditState>& edit) {
        auto video = std::make_shared<VideoController>(url, std::make_unique<MpvPlayer>(), warmer,
                                                       speed, edit);
        video->setRenderer(edits);
        return video;
    };
    layer.preview = [] { return std::make_unique<MpvMusicPreview>(); };
    layer.reader = std::make_shared<FfmpegMediaReader>();
    layer.media = std::make_shared<ClipExporter::Work>();
    layer.keys = [](GalleryModel& model, KeyTable::KeyAction action) {
        auto* video = qobject_cast<VideoController*>(model.editing().video());
        // The cast gives null when no video is open or the object is of another kind, and the key
        // then does nothing. Actions other than togglePlay are ignored here.
        if (video && action == KeyTable::KeyAction::togglePlay)
            video->togglePlay(true);
    };
    // The core outlives the client handle made with it.
    layer.preload = [] { MpvClient::make(MpvClient::Sound::system); };
    return layer;
}
