#include "video/ffmpeg_media_reader.h"

#include "media/media_file.h"
#include "media/sound_stream.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Hands the value to done on the main thread, unless context is gone by then; the application
// object stays while the context may not.
template <class Done, class Value> void answer(QPointer<QObject> context, Done done, Value value) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context = std::move(context), done = std::move(done), value = std::move(value)] {
            if (context)
                done(value);
        },
        Qt::QueuedConnection);
}

// The stamp is read first, so that a photo changed meanwhile has a stamp older than its movie.
Result<MediaReader::Still> still(const QString& photo, const QString& folder) {
    const Result<FileStamp> stamp = FileStamp::of(photo);
    if (!stamp)
        return stamp.error();
    Result<QString> movie = StillMovie::movie(photo, folder);
    if (!movie)
        return movie.error();
    return MediaReader::Still{std::move(*movie), *stamp};
}

} // namespace

// Reading facts is quick and a still movie takes a second or so; a few of either run side by side.
FfmpegMediaReader::FfmpegMediaReader(QString stillFolder) : m_stillFolder(std::move(stillFolder)) {
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

FfmpegMediaReader::~FfmpegMediaReader() {
    m_pool.waitForDone();
}

void FfmpegMediaReader::readFacts(const QString& file, QPointer<QObject> context, FactsDone done) {
    m_pool.start([file, context = std::move(context), done = std::move(done)] {
        answer(context, done, facts(file));
    });
}

void FfmpegMediaReader::stillMovie(const QString& photo, QPointer<QObject> context,
                                   MovieDone done) {
    m_pool.start([photo, folder = m_stillFolder, context = std::move(context),
                  done = std::move(done)] { answer(context, done, still(photo, folder)); });
}

// The stamp is read first, so that a file changed meanwhile has a stamp older than its facts.
std::optional<MediaReader::Facts> FfmpegMediaReader::facts(const QString& file) {
    const Result<FileStamp> stamp = FileStamp::of(file);
    if (!stamp)
        return std::nullopt;
    const Result<MediaFile> media = MediaFile::open(file);
    if (!media)
        return std::nullopt;
    AVFormatContext* format = media->format();
    if (format->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    Facts facts;
    facts.stamp = *stamp;
    facts.duration = double(format->duration) / AV_TIME_BASE;
    if (!std::isfinite(facts.duration) || facts.duration <= 0)
        return std::nullopt;
    facts.hasSound = av::soundStream(format) >= 0;
    return facts;
}
