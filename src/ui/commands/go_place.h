#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// A standard folder of the user's home that the Go menu opens.
struct GoPlace {
    QString path;
    // The folder's own name, in the user's language where the desktop names it so.
    QString title;
    // A folder that is not there gives a disabled item.
    bool exists = false;
    QKeySequence keys;

    // Desktop, Documents, Downloads, Home, Pictures and Videos, looked up once per run.
    static const QList<GoPlace>& all();
};
