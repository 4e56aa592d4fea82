/*
 * Makes an edit's plan in two passes over its files. The first compares the stamps kept in the
 * edit with the files as they are now; the second opens each file the plan lists and gathers its
 * facts under its path, from which the plan is built. An error in either pass ends the probe
 * without a plan, and a stamp that differs is told before any media is opened.
 */
#include "video/composition_probe.h"

#include "media/media_file.h"
#include "media/picture_stream.h"
#include "media/sound_stream.h"
#include "platform/paths.h"
#include "video/held_media.h"

#include <QCoreApplication>

extern "C" {
#include <libavformat/avformat.h>
}

namespace composition {

MediaFacts factsOf(const MediaFile& file) {
    MediaFacts facts;
    facts.timelineStart = file.timelineStart().value_or(0);
    AVFormatContext* format = file.format();
    if (const int sound = av::soundStream(format); sound >= 0) {
        facts.hasAudio = true;
        // An end that can't be told counts as 0, while hasAudio stays true.
        facts.soundEnd = heldmedia::endOf(file, sound).value_or(0);
    }
    if (const int picture = av::pictureStream(format); picture >= 0) {
        const AVCodecParameters* codec = format->streams[picture]->codecpar;
        facts.hasVideo = true;
        const AVRational aspect = codec->sample_aspect_ratio;
        // Stored pixels may not be square: 1440x1080 at 4:3 becomes 1920x1080. An unset aspect, 0
        // in either part, counts as square.
        const double widen = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1;
        // The size is as stored, before the rotation is applied.
        facts.size = QSizeF(codec->width * widen, codec->height);
        facts.rotation = file.rotation(picture);
    }
    return facts;
}

namespace {

Error changed(const QString& file) {
    return Error::media(QCoreApplication::translate("Composition",
                                                    "\u201c%1\u201d has changed since it was added "
                                                    "to the edit.")
                            .arg(paths::lastComponent(file)));
}

// Each file that a piece or clip keeps the stamp of, with that stamp, in the order of the edit.
QList<std::pair<QString, FileStamp>> stampsOf(const QString& video, const EditState& edit) {
    QList<std::pair<QString, FileStamp>> stamps;
    for (const Segment& segment : edit.segments) {
        if (segment.stamp)
            stamps.append({segment.stampedFile(video), *segment.stamp});
    }
    // While the audio track is off, a changed clip file doesn't fail the check.
    if (!edit.audioTrackOff) {
        for (const AudioClip& clip : edit.audio) {
            if (clip.stamp)
                stamps.append({clip.url, *clip.stamp});
        }
    }
    return stamps;
}

Status unchanged(const QString& video, const EditState& edit) {
    // Each file's stamp is read once, however many pieces share it, but every kept stamp is
    // compared with it.
    QHash<QString, FileStamp> read;
    for (const auto& [file, stamp] : stampsOf(video, edit)) {
        auto found = read.constFind(file);
        if (found == read.cend()) {
            const Result<FileStamp> now = FileStamp::of(file);
            if (!now)
                return now.error();
            found = read.insert(file, *now);
        }
        if (*found != stamp)
            return changed(file);
    }
    return success();
}

} // namespace

Result<CompositionPlan> probe(const QString& video, const EditState& edit,
                              std::optional<MediaFile>& opened) {
    if (Status same = unchanged(video, edit); !same)
        return same.error();
    QHash<QString, MediaFacts> facts;
    for (const QString& file : CompositionPlan::files(video, edit)) {
        Result<MediaFile> read = MediaFile::open(file);
        if (!read)
            return read.error();
        facts.insert(file, factsOf(*read));
        // The facts must be taken before this move. The caller's file stays set even if a later
        // one fails to open.
        if (file == video)
            opened.emplace(std::move(*read));
    }
    return CompositionPlan::of(video, edit, facts);
}

Result<CompositionPlan> probe(const QString& video, const EditState& edit) {
    std::optional<MediaFile> unused;
    return probe(video, edit, unused);
}

} // namespace composition
