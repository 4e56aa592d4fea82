#include "video/containers.h"

#include <QHash>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace containers {
namespace {

const QByteArray quickTime = QByteArrayLiteral("mov");

const QHash<QString, QByteArray>& byExtension() {
    static const QHash<QString, QByteArray> muxers{
        {"mp4", "mp4"},   {"m4v", "ipod"}, {"mov", quickTime}, {"mkv", "matroska"},
        {"webm", "webm"}, {"3gp", "3gp"},  {"3g2", "3g2"},
    };
    return muxers;
}

// A muxer that can't say whether it takes a codec is given the benefit of the doubt: the write
// then tells.
bool holds(const QByteArray& muxer, const QList<int>& codecs) {
    const AVOutputFormat* format = av_guess_format(muxer.constData(), nullptr, nullptr);
    if (!format)
        return false;
    return std::ranges::all_of(codecs, [format](int codec) {
        return avformat_query_codec(format, AVCodecID(codec), FF_COMPLIANCE_NORMAL) != 0;
    });
}

} // namespace

QByteArray muxerFor(const QString& extension, const QList<int>& codecs) {
    const QByteArray named = byExtension().value(extension.toLower(), quickTime);
    if (holds(named, codecs))
        return named;
    return holds(quickTime, codecs) ? quickTime : QByteArray();
}

} // namespace containers
