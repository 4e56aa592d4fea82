#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// A standard folder of the user's home that the Go menu opens.
struct GoPlace {
    QString path;
    // The folder's own name, in the user's language where the desktop names it so.
    QString title;
    QKeySequence keys;

    // Desktop, Documents, Downloads, Home, Pictures and Videos, looked up once per run. A folder
    // that is not there (UserFolders says which are) gives a disabled item.
    static const QList<GoPlace>& all();
};
