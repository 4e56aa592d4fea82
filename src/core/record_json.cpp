/*
 * Converts like and clip records to JSON bytes and back. Writing builds the text by hand, an
 * ObjectWriter placing the punctuation of a Layout around each member, so that key order, spacing
 * and number form are fixed by this code. Reading leaves the syntax to Qt's parser and then
 * converts the array element by element, where one unsuitable element rejects the whole text.
 */
#include "core/record_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace RecordJson {

namespace {

void appendString(QByteArray& out, const QString& text) {
    static const char digits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned value keeps them out of it.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += digits[byte >> 4];
                out += digits[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 1.5 stays "1.5" and 2.0 becomes "2". Such a text always fits 32 characters.
// Infinity and NaN would come out as words, so encodeClips refuses them beforehand.
void appendNumber(QByteArray& out, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end - buffer);
}

// One member of an object; the separator and indent differ between the two layouts.
struct Layout {
    const char* open;      // after "{"
    const char* separator; // between members
    const char* close;     // before "}"
    const char* colon;
};

const Layout compact{"", ",", "", ":"};
// Clip objects sit two spaces deep in their array, hence four spaces before a member and two
// before the closing brace.
const Layout pretty{"\n    ", ",\n    ", "\n  ", " : "};

// Writes the opening brace when constructed and the closing one when destroyed, so an object ends
// with the scope of its writer. Nothing that belongs after the object may be appended to the same
// buffer before then.
class ObjectWriter {
public:
    ObjectWriter(QByteArray& out, const Layout& layout) : m_out(out), m_layout(layout) {
        m_out += '{';
        m_out += m_layout.open;
    }
    ~ObjectWriter() {
        m_out += m_layout.close;
        m_out += '}';
    }
    // Writes the separator, if one is due, and the quoted name, then hands back the buffer for the
    // value. The caller must append exactly one value before asking for the next key. Names are
    // not escaped, so they must be plain literals.
    QByteArray& key(const char* name) {
        if (!m_first)
            m_out += m_layout.separator;
        m_first = false;
        m_out += '"';
        m_out += name;
        m_out += '"';
        m_out += m_layout.colon;
        return m_out;
    }

private:
    QByteArray& m_out;
    const Layout& m_layout;
    bool m_first = true;
};

// Keys in sorted order: digest, ownsCopy, savedName, sourceFolder, sourceName.
void appendLike(QByteArray& out, const SelectionRecord& record) {
    ObjectWriter object(out, compact);
    appendString(object.key("digest"), record.digest);
    object.key("ownsCopy") += record.ownsCopy ? "true" : "false";
    appendString(object.key("savedName"), record.savedName);
    // An absent folder leaves the key out altogether, which optionalString reads back as absent.
    if (record.sourceFolder)
        appendString(object.key("sourceFolder"), *record.sourceFolder);
    appendString(object.key("sourceName"), record.sourceName);
}

// Keys in sorted order: digest, end, fileName, sourceFolder, sourceName, start.
void appendClip(QByteArray& out, const ClipRecord& clip) {
    ObjectWriter object(out, pretty);
    appendString(object.key("digest"), clip.digest);
    appendNumber(object.key("end"), clip.end);
    appendString(object.key("fileName"), clip.fileName);
    if (clip.sourceFolder)
        appendString(object.key("sourceFolder"), *clip.sourceFolder);
    appendString(object.key("sourceName"), clip.sourceName);
    appendNumber(object.key("start"), clip.start);
}

// Empty input is a parse error and gives nothing, while "[]" gives an empty array. A valid
// document with an object at the top is refused too.
std::optional<QJsonArray> parseArray(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// A string member; nothing when it is missing or of another type.
std::optional<QString> string(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> number(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// Missing or null is absent (held in the outer optional); any other type than a string fails.
std::optional<std::optional<QString>> optionalString(const QJsonObject& object,
                                                     const QString& key) {
    // A missing key yields an undefined value, which Qt keeps apart from an explicit null.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

// For a value that is not an object, toObject gives an empty one, so the lookups are harmless and
// the check after them rejects it.
std::optional<SelectionRecord> likeFrom(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const auto sourceName = string(object, QStringLiteral("sourceName"));
    const auto savedName = string(object, QStringLiteral("savedName"));
    const auto digest = string(object, QStringLiteral("digest"));
    const QJsonValue owns = object.value(QStringLiteral("ownsCopy"));
    const auto sourceFolder = optionalString(object, QStringLiteral("sourceFolder"));
    // The test of sourceFolder looks at the outer optional: it fails for a wrong type, not for an
    // absent folder.
    if (!value.isObject() || !sourceName || !savedName || !digest || !owns.isBool() ||
        !sourceFolder)
        return std::nullopt;
    // Filled by position, so the order must follow the fields of SelectionRecord; two swapped
    // strings would still compile.
    return SelectionRecord{*sourceName, *savedName, *digest, owns.toBool(), *sourceFolder};
}

// Checks types only: a clip whose start lies after its end gets through here.
std::optional<ClipRecord> clipFrom(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const auto sourceName = string(object, QStringLiteral("sourceName"));
    const auto start = number(object, QStringLiteral("start"));
    const auto end = number(object, QStringLiteral("end"));
    const auto fileName = string(object, QStringLiteral("fileName"));
    const auto digest = string(object, QStringLiteral("digest"));
    const auto sourceFolder = optionalString(object, QStringLiteral("sourceFolder"));
    if (!value.isObject() || !sourceName || !start || !end || !fileName || !digest || !sourceFolder)
        return std::nullopt;
    return ClipRecord{*sourceName, *start, *end, *fileName, *digest, *sourceFolder};
}

// All or nothing: if the second of three elements lacks its digest, the answer is nothing rather
// than the two good records. This way a caller can't mistake part of a file for the whole.
template <class Record, class Convert>
std::optional<QList<Record>> decodeArray(const QByteArray& bytes, Convert convert) {
    const std::optional<QJsonArray> array = parseArray(bytes);
    if (!array)
        return std::nullopt;
    QList<Record> records;
    records.reserve(array->size());
    for (const QJsonValue& value : *array) {
        std::optional<Record> record = convert(value);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

} // namespace

QByteArray encodeLikes(const QList<SelectionRecord>& records) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ',';
        appendLike(out, records[i]);
    }
    out += ']';
    return out;
}

std::optional<QList<SelectionRecord>> decodeLikes(const QByteArray& bytes) {
    return decodeArray<SelectionRecord>(bytes, likeFrom);
}

// The first time that is not finite ends the encoding, and the text built so far is dropped. An
// empty list gives two brackets with an empty line between them.
std::optional<QByteArray> encodeClips(const QList<ClipRecord>& clips) {
    QByteArray out = "[\n";
    for (qsizetype i = 0; i < clips.size(); ++i) {
        if (!std::isfinite(clips[i].start) || !std::isfinite(clips[i].end))
            return std::nullopt;
        out += i > 0 ? ",\n  " : "  ";
        appendClip(out, clips[i]);
    }
    out += "\n]";
    return out;
}

std::optional<QList<ClipRecord>> decodeClips(const QByteArray& bytes) {
    return decodeArray<ClipRecord>(bytes, clipFrom);
}

} // namespace RecordJson
