#include "model/item_names.h"

namespace ItemNames {

namespace {

constexpr qsizetype maxNameBytes = 255;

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
    return name.toUtf8().size() <= maxNameBytes;
}

QString extension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace ItemNames
