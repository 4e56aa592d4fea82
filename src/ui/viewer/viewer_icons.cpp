/*
 * Translates symbol names into icon names through a fixed table and lets the current icon theme
 * supply the picture.
 */
#include "ui/viewer/viewer_icons.h"

#include <QHash>

QIcon viewerIcon(const QString& symbol) {
    // Built on the first call and shared by later ones; a new symbol needs an entry here, or it
    // silently gets the fallback icon.
    static const QHash<QString, QString> themed{
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("externaldrive.badge.xmark"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("heart.fill"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("heart.slash"), QStringLiteral("emblem-unreadable")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("image-x-generic")},
    };
    return QIcon::fromTheme(themed.value(symbol, QStringLiteral("dialog-information")));
}
