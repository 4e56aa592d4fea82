#include "platform/file_names.h"

#include <QByteArray>

#include <algorithm>

namespace paths {

QString fittingName(const QString& stem, const QString& tail) {
    const QByteArray bytes = stem.toUtf8();
    const qsizetype room = std::max<qsizetype>(0, maxNameBytes - tail.toUtf8().size());
    if (bytes.size() <= room)
        return stem + tail;
    qsizetype end = room;
    // Back to the first byte of the character the cut would split.
    while (end > 0 && (uchar(bytes[end]) & 0xc0) == 0x80)
        --end;
    return QString::fromUtf8(bytes.left(end)) + tail;
}

} // namespace paths
