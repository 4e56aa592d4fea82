#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The user's own order of a folder's files, kept in memory for the whole process and saved under
// "folderOrder" a moment after a change and at quit. Any thread may call it.
namespace FolderOrder {

std::optional<QStringList> names(const QString& folder);
void set(const QStringList& names, const QString& folder);
// The URLs whose names are known, in the saved order, then the rest in the order given.
QStringList ordered(const QStringList& urls, const QStringList& names);
QStringList apply(const QStringList& urls, const QString& folder);
// Hands a pending save to the settings now; they write it to the file on their own thread, at the
// latest when they go.
void save();
// Waits for a save under way, then hands a pending one to the settings: for their owner, before
// they go.
void flush();

} // namespace FolderOrder
