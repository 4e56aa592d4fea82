#pragma once

// A folder of generated clips and a photo opened in a model whose videos play on the real
// controller and mpv without output, for tests of the edits made on the open video.
#include "media/mpv_player.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/beep.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "video/audio_warmer.h"
#include "video/video_controller.h"

#include <QTemporaryDir>
#include <QTest>

namespace editedfolder {

constexpr int wait = 30000;

// Videos on the real controller, played by mpv without output.
inline VideoEditing::VideoMaker realVideos() {
    auto warmer = std::make_shared<AudioWarmer>();
    return [warmer](const QString& url, float speed, const std::optional<EditState>& edit) {
        return std::make_shared<VideoController>(
            url, std::make_unique<MpvPlayer>(MpvPlayer::Sound::none), warmer, speed, edit);
    };
}

struct BeepCounter {
    int count = 0;
    BeepCounter() {
        Beep::setSound([this] { ++count; });
    }
    ~BeepCounter() { Beep::setSound({}); }
};

// Two 2-second clips, with and without sound, and a photo; the first clip is shown.
struct Folder {
    QTemporaryDir dir;
    QString a = dir.filePath("a.mp4"), b = dir.filePath("b.mp4"), c = dir.filePath("c.jpg");
    GalleryModel model;
    BeepCounter beeps;

    Folder() {
        QFile::copy(fixtures::sharedMedia("counting.mp4"), a);
        QFile::copy(fixtures::sharedMedia("counting-silent.mp4"), b);
        fixtures::writeImage(c, 64, 48, Qt::gray);
        model.editing().setVideoMaker(realVideos());
        model.browsing().open(dir.path());
    }
    VideoEditing& editing() { return model.editing(); }
    Changes& changes() { return model.changes(); }
    VideoController* video() { return qobject_cast<VideoController*>(editing().video()); }
    QList<Segment> segments() { return video()->edit().segments; }
    [[nodiscard]] bool loaded() {
        return QTest::qWaitFor([this] { return editing().canEditSequence(); }, wait);
    }
    [[nodiscard]] bool show(const QString& item) {
        model.browsing().show(item);
        return item == c || loaded();
    }
    // The clip cut in two at one second.
    EditState split() {
        const EditState now = video()->edit();
        EditState made = now;
        made.segments = {Segment{std::nullopt, {0, 1}}, Segment{std::nullopt, {1, 2}}};
        return made;
    }
    // The edit made of these pieces of the shown clip, as one step.
    void cutInto(const QList<TimeRange>& pieces) {
        EditState made = video()->edit();
        made.segments.clear();
        for (const TimeRange& piece : pieces)
            made.segments.append(Segment{std::nullopt, piece});
        editing().commitEdit(made, "Pieces");
    }
    QString undoName() {
        return changes().undoStack().isEmpty()
                   ? QString()
                   : std::get<Change::Sequence>(changes().undoStack().last().kind).name;
    }
};

} // namespace editedfolder
