/*
 * Cleans up and judges names by their text alone, without looking at the disk. Trimming is
 * separate from the check, so a caller has to trim a typed name before asking whether it is
 * usable.
 */
#include "model/item_names.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace ItemNames {

namespace {

constexpr qsizetype maxNameBytes = 255;

// The spellings of one kind of file, each read alike by whatever opens it.
const QList<QStringList>& kinds() {
    static const QList<QStringList> spellings{
        {"jpg", "jpeg", "jpe"}, {"tif", "tiff"}, {"heic", "heif"}};
    return spellings;
}

} // namespace

QString trimmed(const QString& typed) {
    return typed.trimmed();
}

bool usable(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) ||
        name.contains(QChar(u'\0')))
        return false;
    // The limit counts bytes, not letters: 128 letters of two bytes each make 256 bytes and are
    // refused.
    return name.toUtf8().size() <= maxNameBytes;
}

QString extension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Testing for above 0 covers both a missing dot (-1) and a leading one (0): ".profile" has no
    // extension, while "a.tar.gz" gives "gz".
    return dot > 0 ? name.mid(dot + 1) : QString();
}

bool sameKind(const QString& extension, const QString& other) {
    // Equal extensions match without being in the table, two empty ones included.
    if (extension.compare(other, Qt::CaseInsensitive) == 0)
        return true;
    // Both have to be in the same row: "JPG" and "jpe" match, "jpg" and "tiff" do not.
    return std::ranges::any_of(kinds(), [&](const QStringList& spellings) {
        return spellings.contains(extension, Qt::CaseInsensitive) &&
               spellings.contains(other, Qt::CaseInsensitive);
    });
}

} // namespace ItemNames
