#pragma once

#include "platform/error.h"

#include <QString>

#include <memory>
#include <optional>

struct AVFormatContext;

// An FFmpeg demuxer opened on one local regular file, and only through here: the file is read
// through our own descriptor, only local files may be opened beside it, and only real media
// demuxers are allowed, so a file named like a video cannot make FFmpeg read a playlist, another
// path or the network.
class MediaFile {
public:
    // How far an open reads: the container's header only, or also into the streams to learn
    // what the header leaves out (which decodes a little of each).
    enum class Probe { header, streams };

    static Result<MediaFile> open(const QString& path, Probe probe = Probe::streams);

    MediaFile(MediaFile&&) noexcept;
    MediaFile& operator=(MediaFile&&) noexcept;
    ~MediaFile();

    AVFormatContext* format() const;
    // The descriptor the file is read through, for reads beside the demuxer's, at given places.
    int descriptor() const;

    // Where a file cut short (its index still whole) stops holding the stream: the time, in
    // seconds, of the stream's first frame that the index places past the file's end. None while
    // every frame the index lists is in the file, or it lists none.
    std::optional<double> cutShortAt(int stream) const;
    // Where the player's timeline of the file starts, in seconds of the file's own times: 0 for
    // MPEG-4 and QuickTime, whose streams may start later on purpose (an edit list holds them
    // back), else where the file's first stream starts, as mpv counts them. Every time the
    // person picks is counted from here. None where only the streams tell, and the file was
    // opened with its header alone.
    std::optional<double> timelineStart() const;
    // The clockwise quarter turns, in degrees, that put the stream's stored picture upright, as
    // its display matrix says: 0, 90, 180 or 270.
    int rotation(int stream) const;

private:
    struct State;
    explicit MediaFile(std::unique_ptr<State> state);

    std::unique_ptr<State> d;
};
