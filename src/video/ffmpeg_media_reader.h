#pragma once

#include "model/media_reader.h"
#include "video/still_movie.h"

#include <QString>
#include <QThreadPool>

// Reads files for the timeline with FFmpeg, through the safe opener, and makes photos into still
// movies in the cache folder, on workers of its own.
class FfmpegMediaReader final : public MediaReader {
public:
    // Still movies go into stillFolder, which is made when missing.
    explicit FfmpegMediaReader(QString stillFolder = StillMovie::defaultFolder());
    // Waits for the work under way.
    ~FfmpegMediaReader() override;

    void readFacts(const QString& file, QPointer<QObject> context, FactsDone done) override;
    void stillMovie(const QString& photo, QPointer<QObject> context, MovieDone done) override;

    // The facts of a local media file; none for anything else. Blocks: on a worker only.
    static std::optional<Facts> facts(const QString& file);

private:
    QString m_stillFolder;
    QThreadPool m_pool;
};
