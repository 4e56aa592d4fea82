/*
 * Turns a video's edit into JSON and back, and gives up the whole edit when one part can't be
 * read. Writing goes from toJson() through segmentJson() and clipJson(), where object() drops the
 * values that are absent. Reading goes from fromJson() through editFrom() and listFrom() to
 * segmentFrom() and clipFrom(); the small field readers return none for a bad value and every
 * caller passes that on. Both directions spell out the field names separately, so a name has to be
 * changed on both sides at once.
 */
#include "model/stored_edit.h"

#include "platform/paths.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Undefined rather than null, because object() would write a null, and segmentFrom() refuses a
// piece whose "file" or "photo" is there without being a text.
QJsonValue text(const std::optional<QString>& path) {
    return path ? QJsonValue(*path) : QJsonValue(QJsonValue::Undefined);
}

// Undefined fields are left out of the object.
QJsonObject object(std::initializer_list<std::pair<QString, QJsonValue>> fields) {
    QJsonObject made;
    for (const auto& [name, value] : fields) {
        if (!value.isUndefined())
            made.insert(name, value);
    }
    return made;
}

// This and modifiedOf() test the same optional, so a stamp's two fields are written together or
// not at all, as stampFrom() needs.
QJsonValue sizeOf(const std::optional<FileStamp>& stamp) {
    return stamp ? QJsonValue(stamp->size) : QJsonValue(QJsonValue::Undefined);
}

QJsonValue modifiedOf(const std::optional<FileStamp>& stamp) {
    return stamp ? QJsonValue(stamp->modified) : QJsonValue(QJsonValue::Undefined);
}

QJsonObject segmentJson(const Segment& segment) {
    return object({{QStringLiteral("file"), text(segment.url)},
                   {QStringLiteral("start"), segment.source.start},
                   {QStringLiteral("end"), segment.source.end},
                   {QStringLiteral("limit"),
                    segment.limit ? QJsonValue(*segment.limit) : QJsonValue(QJsonValue::Undefined)},
                   {QStringLiteral("size"), sizeOf(segment.stamp)},
                   {QStringLiteral("modified"), modifiedOf(segment.stamp)},
                   {QStringLiteral("photo"), text(segment.photo)}});
}

// Only the stamp can be absent here; clipFrom() demands all the other fields, even when they are 0
// or false. The volume widens to a double without loss, so narrowing it again on reading gives the
// same float.
QJsonObject clipJson(const AudioClip& clip) {
    return object({{QStringLiteral("file"), clip.url},
                   {QStringLiteral("start"), clip.source.start},
                   {QStringLiteral("end"), clip.source.end},
                   {QStringLiteral("at"), clip.start},
                   {QStringLiteral("volume"), double(clip.volume)},
                   {QStringLiteral("fadeIn"), clip.fadeIn},
                   {QStringLiteral("fadeOut"), clip.fadeOut},
                   {QStringLiteral("detached"), clip.detached},
                   {QStringLiteral("size"), sizeOf(clip.stamp)},
                   {QStringLiteral("modified"), modifiedOf(clip.stamp)}});
}

// A finite number of at least 0.
std::optional<double> amount(const QJsonObject& from, const char* name) {
    const QJsonValue value = from.value(QLatin1String(name));
    // A missing name gives an undefined value, which is not a number, so it ends as none just like
    // a text or -1. Zero passes.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> integer(const QJsonObject& from, const char* name) {
    const std::optional<double> value = amount(from, name);
    // Below 9.0e15 a double still holds every whole number exactly, and the cast to qint64 can't
    // overflow. 12.5 is refused because its floor is 12.
    if (!value || *value != std::floor(*value) || *value >= 9.0e15)
        return std::nullopt;
    return qint64(*value);
}

std::optional<bool> flag(const QJsonObject& from, const char* name) {
    const QJsonValue value = from.value(QLatin1String(name));
    // toBool() alone would turn a missing or mistyped field into false; the optional keeps that
    // apart from a stored false.
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<QString> path(const QJsonObject& from, const char* name) {
    const QJsonValue value = from.value(QLatin1String(name));
    return value.isString() ? StoredEdit::pathOf(value.toString()) : std::nullopt;
}

std::optional<FileStamp> stampFrom(const QJsonObject& from) {
    const std::optional<qint64> size = integer(from, "size"), modified = integer(from, "modified");
    return size && modified ? std::optional(FileStamp{*size, *modified}) : std::nullopt;
}

// Pieces and clips kept before files were stamped have neither field.
bool hasStamp(const QJsonObject& from) {
    // Either field is enough: a piece with only one of them counts as stamped, then fails in
    // stampFrom(), instead of passing as one that never had a stamp.
    return from.contains(QLatin1String("size")) || from.contains(QLatin1String("modified"));
}

// A range of a file that plays for some time.
std::optional<TimeRange> range(const QJsonObject& from) {
    const std::optional<double> start = amount(from, "start"), end = amount(from, "end");
    // An empty range is refused too: start 2 with end 2 gives none, start 2 with end 2.5 is kept.
    if (!start || !end || *end <= *start)
        return std::nullopt;
    return TimeRange{*start, *end};
}

std::optional<Segment> segmentFrom(const QJsonValue& value) {
    const QJsonObject from = value.toObject();
    const std::optional<TimeRange> source = range(from);
    if (!value.isObject() || !source)
        return std::nullopt;
    // Without a file the piece is of the edited video itself; without a limit it trims up to
    // that video's length.
    Segment segment{std::nullopt, *source};
    // The optional fields below follow one pattern: an absent name leaves the field unset, but a
    // name with an unusable value refuses the piece. A limit of -1, for instance, must not quietly
    // turn into no limit, which means something else.
    if (from.contains(QLatin1String("file"))) {
        segment.url = path(from, "file");
        if (!segment.url)
            return std::nullopt;
    }
    if (from.contains(QLatin1String("limit"))) {
        segment.limit = amount(from, "limit");
        if (!segment.limit)
            return std::nullopt;
    }
    if (hasStamp(from)) {
        segment.stamp = stampFrom(from);
        if (!segment.stamp)
            return std::nullopt;
    }
    if (from.contains(QLatin1String("photo"))) {
        segment.photo = path(from, "photo");
        if (!segment.photo)
            return std::nullopt;
    }
    return segment;
}

std::optional<AudioClip> clipFrom(const QJsonValue& value) {
    const QJsonObject from = value.toObject();
    const std::optional<QString> url = path(from, "file");
    const std::optional<TimeRange> source = range(from);
    const std::optional<double> at = amount(from, "at"), volume = amount(from, "volume"),
                                fadeIn = amount(from, "fadeIn"), fadeOut = amount(from, "fadeOut");
    const std::optional<bool> detached = flag(from, "detached");
    const std::optional<FileStamp> stamp = stampFrom(from);
    // A clip needs its file, unlike a segment. A missing stamp is accepted only when neither of
    // its fields is there.
    if (!url || !source || !at || !volume || !fadeIn || !fadeOut || !detached ||
        (hasStamp(from) && !stamp))
        return std::nullopt;
    AudioClip clip{*url, *source, *at, float(*volume), *fadeIn, *fadeOut, *detached};
    clip.stamp = stamp;
    return clip;
}

// One unreadable entry gives up the list: if the second of three fails, the result is none, not
// the other two, so an edit never comes back with a piece missing. An empty array gives an empty
// list, which is different from none.
template <class T, class Read>
std::optional<QList<T>> listFrom(const QJsonValue& value, Read read) {
    if (!value.isArray())
        return std::nullopt;
    QList<T> list;
    for (const QJsonValue& entry : value.toArray()) {
        std::optional<T> item = read(entry);
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    return list;
}

std::optional<EditState> editFrom(const QJsonObject& from) {
    std::optional<QList<Segment>> segments =
        listFrom<Segment>(from.value(QLatin1String("segments")), segmentFrom);
    std::optional<QList<AudioClip>> audio =
        listFrom<AudioClip>(from.value(QLatin1String("audio")), clipFrom);
    const std::optional<bool> muted = flag(from, "videoAudioMuted"),
                              soundOff = flag(from, "videoSoundOff"),
                              trackOff = flag(from, "audioTrackOff");
    // An edit without audio clips is valid, but one without segments has nothing to play and is
    // refused.
    if (!segments || segments->isEmpty() || !audio || !muted || !soundOff || !trackOff)
        return std::nullopt;
    return EditState{std::move(*segments), std::move(*audio), *muted, *soundOff, *trackOff};
}

} // namespace

QJsonObject StoredEdit::toJson() const {
    QJsonArray segments, audio;
    for (const Segment& segment : edit.segments)
        segments.append(segmentJson(segment));
    for (const AudioClip& clip : edit.audio)
        audio.append(clipJson(clip));
    // The size and modified fields are written even without a stamp, since fromJson() requires
    // them. An absent stamp is therefore not preserved: an edit read back always has one.
    const FileStamp file = stamp.value_or(FileStamp{});
    return QJsonObject{{QStringLiteral("size"), file.size},
                       {QStringLiteral("modified"), file.modified},
                       {QStringLiteral("duration"), duration},
                       {QStringLiteral("used"), used},
                       {QStringLiteral("segments"), segments},
                       {QStringLiteral("audio"), audio},
                       {QStringLiteral("videoAudioMuted"), edit.videoAudioMuted},
                       {QStringLiteral("videoSoundOff"), edit.videoSoundOff},
                       {QStringLiteral("audioTrackOff"), edit.audioTrackOff}};
}

// A value that is not an object becomes an empty one, so the field readers can run before the
// check. A duration of 0, meaning unknown, is accepted.
std::optional<StoredEdit> StoredEdit::fromJson(const QJsonValue& value) {
    const QJsonObject from = value.toObject();
    const std::optional<qint64> size = integer(from, "size"), modified = integer(from, "modified"),
                                used = integer(from, "used");
    const std::optional<double> duration = amount(from, "duration");
    std::optional<EditState> edit = editFrom(from);
    if (!value.isObject() || !size || !modified || !used || !duration || !edit)
        return std::nullopt;
    return StoredEdit{std::move(*edit), FileStamp{*size, *modified}, *duration, *used};
}

std::optional<QString> StoredEdit::pathOf(const QString& text) {
    // Relative texts are refused before cleaning, so the result never depends on the working
    // directory.
    if (!text.startsWith(QLatin1Char('/')) || !paths::isFaithful(text))
        return std::nullopt;
    const QString clean = paths::standardized(text);
    // Checked after cleaning, because a climb above the root can sit in the middle of the text, as
    // in "/a/../../b". The slash in the second test matters: a file named "/..a" only begins with
    // dots and stays valid.
    if (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
        return std::nullopt;
    return clean;
}
