#include "platform/cache_folder.h"

#include "platform/file_ops.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

namespace CacheFolder {

namespace {

const QString stills = QStringLiteral("Stills");

QString userCaches() {
    return paths::standardized(
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

// Moves each entry across; the folder goes, and with it its parent where that is left empty.
void moveInto(const QString& former, const QString& folder) {
    QDir from(former);
    for (const QString& name :
         from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // What fails to move (one of that name is here already) stays and keeps the folder.
        (void)fileops::moveNoReplace(paths::appending(former, name),
                                     paths::appending(folder, name));
    }
    if (QDir().rmdir(former))
        QDir().rmdir(paths::parent(former));
}

} // namespace

QString of(const QString& kind) {
    return paths::appending(paths::appending(userCaches(), QStringLiteral("Morvane")), kind);
}

QString formerOf(const QString& kind) {
    const QString folder = kind == stills ? QStringLiteral("app.morvane") : "Morvane/Morvane";
    return paths::appending(paths::appending(userCaches(), folder), kind);
}

bool make(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    const QString kind = paths::lastComponent(folder);
    // Still movies are named by the edits kept across restarts, so they are found where they
    // are rather than moved.
    if (folder != of(kind) || kind == stills)
        return true;
    static QMutex lock;
    static QSet<QString> moved;
    const QMutexLocker locked(&lock);
    if (moved.contains(kind))
        return true;
    moved.insert(kind);
    if (QFileInfo(formerOf(kind)).isDir())
        moveInto(formerOf(kind), folder);
    return true;
}

} // namespace CacheFolder
