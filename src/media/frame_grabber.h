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
// and hover previews all come through here. Blocking; use one grabber per thread.
class FrameGrabber {
public:
    static Result<FrameGrabber> open(const QString& path);

    FrameGrabber(FrameGrabber&&) noexcept;
    FrameGrabber& operator=(FrameGrabber&&) noexcept;
    ~FrameGrabber();

    // The video's length in seconds; NaN when the file does not say.
    double duration() const;
    // The frame shown at `seconds`, fitted into `box` and never enlarged.
    Result<QImage> frame(double seconds, QSize box);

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
