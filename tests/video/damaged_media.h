#pragma once

#include <QByteArray>

// Written files damaged as a disk or a careless tool may damage them, in their bytes.
namespace damaged {

// The middle third of the file's media data (an MPEG-4 file's `mdat`, else the whole file) with
// every bit turned.
QByteArray garbled(QByteArray bytes);

// An MPEG-4 file whose first track's edit list starts that many seconds later in its media: on a
// keyframe, the reader leaves the packets before it out of its index and shows none of them as
// hidden. Empty where the first track has no edit list of the short form.
QByteArray editMovedOn(QByteArray bytes, double seconds);

} // namespace damaged
