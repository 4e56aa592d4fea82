#pragma once

#include "core/decoded_photo.h"
#include "media/media_file.h"
#include "platform/error.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

// Takes still frames out of one video, upright (the stream's display matrix applied) and scaled
// to fit a box. The one place frames are grabbed: video thumbnails, frame strips, storyboards
// and hover previews all come through here (FrameWorkers runs many at once). Blocking; one
// grabber is used by one thread at a time.
class FrameGrabber {
public:
    // How many threads the decoder takes: one when many grabbers run side by side, as many as
    // it likes when one frame is wanted soon.
    enum class Threads { one, all };

    static Result<FrameGrabber> open(const QString& path, Threads threads = Threads::all);

    FrameGrabber(FrameGrabber&&) noexcept;
    FrameGrabber& operator=(FrameGrabber&&) noexcept;
    ~FrameGrabber();

    // The video's length in seconds; NaN when the file does not say.
    double duration() const;
    // The bytes of one decoded picture of the video.
    qint64 pictureBytes() const;
    // The frame shown at `seconds`, fitted into `box` and never enlarged.
    Result<QImage> frame(double seconds, QSize box);
    // A frame shown within tolerance of `seconds`: a keyframe there when there is one, so it
    // costs one decode, else the first frame decoded into that window. Asked for rising times,
    // the grabber decodes on from its last frame instead of seeking back whenever no keyframe
    // lies in between, so a dense series decodes the file once, in order. Fails for a time
    // that no frame shows, past the end of the video.
    Result<QImage> frame(double seconds, QSize box, double tolerance);

    // The thumbnail of a video: the frame at a third of its length but at most one second in,
    // fitted into a square of maxPixels, with the video's duration. None when the video has no
    // readable length or frame. A frame is never large enough to be worth stopping.
    static std::optional<DecodedPhoto> thumbnail(const QString& path, int maxPixels,
                                                 std::stop_token = {});

private:
    struct State;
    explicit FrameGrabber(std::unique_ptr<State> state);

    std::unique_ptr<State> d;
};
