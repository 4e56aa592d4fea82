#pragma once

#include "media/mpv_client.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

struct mpv_render_context;

// The picture of an mpv core drawn through mpv's render API, either into the OpenGL context
// current when it is made or by mpv's software renderer straight into an image's memory; the core
// draws into it from then on, also the file already playing. Made, used and freed on one thread,
// with its OpenGL context, if it draws through one, current each time; free it before that context
// goes away. mpv's advanced control stays off, so no mpv call here waits on the thread that draws.
class MpvPicture {
public:
    // Called on one of mpv's threads whenever a new frame is due: it may only post a call.
    using Update = std::function<void()>;

    enum class Api { openGL, software };

    // What a draw of the software renderer made of the image.
    enum class Drawn {
        // The newest frame, fitted with its bars.
        frame,
        // Nothing: the core shows no video, and the picture is the background alone.
        background,
        // Nothing to show yet: a frame whose bars are not known (a new file's first frame, drawn
        // before the core told its size), or no draw before the core told it. A draw is asked
        // for once it has.
        notYet,
    };

    // Null when the render context can't be made (no usable OpenGL).
    static std::unique_ptr<MpvPicture> make(std::shared_ptr<MpvClient> client, Update update,
                                            Api api = Api::openGL);
    // The core draws nowhere again.
    ~MpvPicture();
    MpvPicture(const MpvPicture&) = delete;
    MpvPicture& operator=(const MpvPicture&) = delete;

    // Draws the newest frame into the framebuffer, its top row first as images are, with the parts
    // the picture leaves uncovered in the background colour. Pixels, not points.
    void render(unsigned framebuffer, QSize size);
    // The software renderer's: draws the newest frame into the whole of the image, of
    // QImage::Format_RGB32, and says what it drew.
    Drawn render(QImage& image);
    // The colour of the bars around a picture of another shape.
    void setBackground(const QColor& colour);
    // New frames drawn since it was made.
    int framesDrawn() const { return m_framesDrawn; }

private:
    bool noteFrame();
    void watchVideoSize();
    void observeVideoSize();
    void takeVideoSize();
    void fillBars(QImage& image) const;

    MpvPicture(std::shared_ptr<MpvClient> client, std::unique_ptr<Update> update)
        : m_client(std::move(client)), m_update(std::move(update)) {}

    std::shared_ptr<MpvClient> m_client;
    // Lives at a fixed address, which mpv holds, until the callback is taken back.
    std::unique_ptr<Update> m_update;
    mpv_render_context* m_context = nullptr;
    int m_framesDrawn = 0;
    QColor m_background = Qt::black;
    // The software renderer's: the video's size as shown, known from the core's notes (empty
    // before the first), never asked for while drawing.
    bool m_watchesVideoSize = false;
    QSize m_videoSize;
    bool m_barsUnknown = false;
};
