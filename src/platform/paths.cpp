#include "platform/paths.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace paths {

QString standardized(const QString& path) {
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

QString resolvingSymlinks(const QString& path) {
    const QString clean = standardized(path);
    QString existing = clean;
    QString rest;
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
    return (slash < 0 || view.size() == 1 ? view : view.mid(slash + 1)).toString();
}

QString parent(const QString& path) {
    const QString clean = standardized(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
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

} // namespace paths
