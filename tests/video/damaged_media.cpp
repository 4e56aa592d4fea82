#include "damaged_media.h"

#include <QtEndian>

#include <cmath>

namespace damaged {

QByteArray garbled(QByteArray bytes) {
    qsizetype from = 0, length = bytes.size();
    // The box's size comes before its type.
    if (const qsizetype box = bytes.indexOf("mdat"); box >= 4) {
        from = box + 4;
        length = std::min<qsizetype>(qFromBigEndian<quint32>(bytes.constData() + box - 4) - 8,
                                     bytes.size() - from);
    }
    for (qsizetype i = from + length / 3; i < from + 2 * length / 3; ++i)
        bytes[i] = char(~bytes[i]);
    return bytes;
}

QByteArray editMovedOn(QByteArray bytes, double seconds) {
    const qsizetype edits = bytes.indexOf("elst");
    const qsizetype header = bytes.indexOf("mdhd");
    const qsizetype firstTrack = bytes.indexOf("trak");
    const qsizetype secondTrack = bytes.indexOf("trak", firstTrack + 4);
    // Only the short forms: a header of version 0, an edit list of version 0, in the first track.
    if (edits < 0 || header < 0 || bytes[header + 4] != 0 || bytes[edits + 4] != 0 ||
        (secondTrack >= 0 && edits > secondTrack))
        return {};
    // After the header's type: version and flags, creation and change times, then the time scale.
    const quint32 scale = qFromBigEndian<quint32>(bytes.constData() + header + 16);
    // After the edit list's type: version and flags, the count, the first edit's length, then
    // where it starts in the media.
    char* start = bytes.data() + edits + 16;
    qToBigEndian<quint32>(qFromBigEndian<quint32>(start) + quint32(std::lround(scale * seconds)),
                          start);
    return bytes;
}

} // namespace damaged
