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
// Writes now when a save is pending.
void save();
// Waits for a save under way, then writes a pending one: for the owner of the settings, before
// they go.
void flush();

} // namespace FolderOrder
