#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Which container a written video gets: the one its name's extension says, when that container
// holds streams of the video's codecs, else a QuickTime movie, which holds the most.
namespace containers {

// FFmpeg's name of the muxer for a file named with the extension (any case) that holds streams
// of these codecs (AVCodecID values); empty when not even QuickTime takes them.
QByteArray muxerFor(const QString& extension, const QList<int>& codecs);

} // namespace containers
