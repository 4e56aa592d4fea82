/*
 * Answers from two hashes keyed by path and fills them on a miss. Each path added is also noted
 * under its parent folder, so that forget() can find a folder's entries without searching the
 * hashes. All of it lives in one static cache without a lock.
 */
#include "core/display_names.h"

#include "platform/paths.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace DisplayNames {

namespace {

struct Cache {
    QHash<QString, QString> names;
    QHash<QString, QIcon> icons;
    QHash<QString, QSet<QString>> byFolder;
};

Cache& cache() {
    static Cache c;
    return c;
}

void remember(const QString& path) {
    cache().byFolder[paths::parent(path)].insert(path);
}

QString nameOnDisk(const QString& path) {
    const QString name = paths::lastComponent(path);
    // An empty last component gives the path itself.
    return name.isEmpty() ? path : name;
}

} // namespace

QString name(const QString& path) {
    Cache& c = cache();
    if (const auto it = c.names.constFind(path); it != c.names.constEnd())
        return *it;
    const QString result = nameOnDisk(path);
    c.names.insert(path, result);
    remember(path);
    return result;
}

QIcon icon(const QString& path) {
    Cache& c = cache();
    if (const auto it = c.icons.constFind(path); it != c.icons.constEnd())
        return *it;
    static QAbstractFileIconProvider provider;
    const QIcon result = provider.icon(QFileInfo(path));
    c.icons.insert(path, result);
    remember(path);
    return result;
}

void forget(const QString& folder) {
    Cache& c = cache();
    const QSet<QString> remembered = c.byFolder.take(paths::standardized(folder));
    // A path may have only a name or only an icon cached; removing a key that isn't there does
    // nothing.
    for (const QString& path : remembered) {
        c.names.remove(path);
        c.icons.remove(path);
    }
}

} // namespace DisplayNames
