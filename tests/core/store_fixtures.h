/*
 * Puts likes and clips record files into a destination folder and reads them back with RecordJson
 * and plain file access. A test can thus prepare what a store will find, or check what it left on
 * disk, without trusting the store's own reading. Only the file names are taken from
 * SelectionStore.
 */
#pragma once

#include "core/record_json.h"
#include "core/selection_store.h"
#include "support/fixtures.h"

#include <QCryptographicHash>
#include <QTest>

// Record files and digests for the record store's tests, made without the store.
namespace storefixtures {

inline QString sha256(const QByteArray& bytes) {
    // Gives 64 lowercase hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QString likesFile(const QString& destination) {
    return destination + "/" + SelectionStore::likesFileName;
}

inline QString clipsFile(const QString& destination) {
    return destination + "/" + SelectionStore::clipsFileName;
}

inline void writeLikes(const QString& destination, const QList<SelectionRecord>& records) {
    fixtures::writeFile(likesFile(destination), RecordJson::encodeLikes(records));
}

inline QList<SelectionRecord> likesOnDisk(const QString& destination) {
    const auto records = RecordJson::decodeLikes(fixtures::readFile(likesFile(destination)));
    // A file that can't be decoded gives an empty list, just as one without records does.
    return records.value_or(QList<SelectionRecord>());
}

inline void writeClips(const QString& destination, const QList<ClipRecord>& clips) {
    // The encoded result is used unchecked, so the clips passed in must be ones that can be
    // encoded.
    fixtures::writeFile(clipsFile(destination), *RecordJson::encodeClips(clips));
}

inline QList<ClipRecord> clipsOnDisk(const QString& destination) {
    const auto clips = RecordJson::decodeClips(fixtures::readFile(clipsFile(destination)));
    return clips.value_or(QList<ClipRecord>());
}

inline QStringList sourceNames(const QList<SelectionRecord>& records) {
    QStringList names;
    for (const SelectionRecord& record : records)
        names.append(record.sourceName);
    return names;
}

} // namespace storefixtures

// Readable failures for QCOMPARE of records.
inline char* toString(const SelectionRecord& r) {
    // QTest frees this text itself, so it has to come from QTest::toString(). Eight digits of the
    // digest are enough to tell records apart in a message.
    return QTest::toString(QStringLiteral("{%1 -> %2, %3, owns %4, folder %5}")
                               .arg(r.sourceName, r.savedName, r.digest.left(8))
                               .arg(r.ownsCopy)
                               .arg(r.sourceFolder.value_or("(none)")));
}
