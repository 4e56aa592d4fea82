/*
 * Brings paths into one cleaned absolute form and takes them apart as text. The form comes from
 * standardized(), on which parent() and resolvingSymlinks() build; resolvingSymlinks() also looks
 * the path up on the disk. Between text and bytes stand fromNative() and native(), which convert,
 * convert back and give nothing usable when the result differs. Both isFaithful() and
 * fromFileUrl() rest on them.
 */
#include "platform/paths.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace paths {

QString standardized(const QString& path) {
    // Stays empty; otherwise it would become the current folder.
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

QString resolvingSymlinks(const QString& path) {
    const QString clean = standardized(path);
    QString existing = clean;
    QString rest;
    // Climbs until a folder exists, gathering the missing names in rest. With /a/link pointing to
    // /b and no x in it, /a/link/x/y gathers "y", then "x/y", and gives /b/x/y.
    while (!existing.isEmpty() && existing != QLatin1String("/")) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : appending(canonical, rest);
        const QString name = lastComponent(existing);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        existing = parent(existing);
    }
    return clean;
}

QString lastComponent(const QString& path) {
    QStringView view(path);
    while (view.size() > 1 && view.endsWith(QLatin1Char('/')))
        view.chop(1);
    const qsizetype slash = view.lastIndexOf(QLatin1Char('/'));
    // A lone "/" is its own last component.
    return (slash < 0 || view.size() == 1 ? view : view.mid(slash + 1)).toString();
}

QString quotedName(const QString& path) {
    return QStringLiteral("\u201c%1\u201d").arg(lastComponent(path));
}

QString parent(const QString& path) {
    const QString clean = standardized(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    // The slash of "/a" is at 0, so its parent is the root, and so is that of the root itself.
    if (slash <= 0)
        return QStringLiteral("/");
    return clean.left(slash);
}

QString appending(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString extensionLower(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "/a/.profile" the slash is at 2 and the dot at 3, so the hidden name has no extension. A
    // dot in a folder's name lies before the slash and fails the same test.
    if (dot <= slash + 1 || dot == path.size() - 1)
        return {};
    return path.mid(dot + 1).toLower();
}

std::pair<QString, QString> splitExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

// A NUL would end the name early in every system call, so the call would act on a shorter path.
std::optional<QString> fromNative(QByteArrayView bytes) {
    QString text = QFile::decodeName(bytes.toByteArray());
    if (bytes.contains('\0') || QFile::encodeName(text) != bytes)
        return std::nullopt;
    return text;
}

QByteArray native(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    if (bytes.contains('\0') || QFile::decodeName(bytes) != path)
        return {};
    return bytes;
}

bool isFaithful(const QString& path) {
    // An empty path also gives empty bytes, but there nothing was lost.
    return !native(path).isEmpty() || path.isEmpty();
}

std::optional<QString> fromFileUrl(const QUrl& url) {
    const QString host = url.host();
    if (!url.isLocalFile() || (!host.isEmpty() && host != QLatin1String("localhost")))
        return std::nullopt;
    // Kept escaped, so that fromNative() judges the raw bytes and not text QUrl has already
    // decoded.
    const QString escaped = url.path(QUrl::FullyEncoded);
    return fromNative(QByteArray::fromPercentEncoding(escaped.toLatin1()));
}

} // namespace paths
