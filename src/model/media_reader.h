#pragma once

#include "platform/error.h"
#include "platform/file_stamp.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// What the editor reads of files before it puts them on the timeline: a file's length and sound,
// and the short movie a photo becomes. The video layer provides it. Each call returns at once;
// the reading runs off the main thread and its answer comes on the main thread, unless context
// is gone by then.
class MediaReader {
public:
    struct Facts {
        // Seconds; positive and finite.
        double duration = 0;
        bool hasSound = false;
        // The file as it was just before it was read.
        FileStamp stamp = {};
    };
    // A photo's still movie, with the photo as it was just before its movie was looked for.
    struct Still {
        QString movie;
        FileStamp photo;
    };
    using FactsDone = std::function<void(std::optional<Facts>)>;
    using MovieDone = std::function<void(Result<Still>)>;

    virtual ~MediaReader() = default;

    // The file's length and whether it has a sound stream; none when it can't be read as media
    // or its length is not a positive finite number.
    virtual void readFacts(const QString& file, QPointer<QObject> context, FactsDone done) = 0;
    // The photo's still movie: the photo upright for three seconds, made once per version of the
    // photo and kept in the cache folder, and made again when the folder lost it.
    virtual void stillMovie(const QString& photo, QPointer<QObject> context, MovieDone done) = 0;
};
