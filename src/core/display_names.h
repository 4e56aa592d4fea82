#pragma once

#include <QIcon>
#include <QString>

// Names and icons of files as rows and labels show them, cached per path and forgotten folder by
// folder (when the tree refreshes a folder or something in it is renamed). Main thread only.
namespace DisplayNames {

// On Linux a file's display name is its name as it is.
QString name(const QString& path);
QIcon icon(const QString& path);
// Drops what was cached for the folder's direct children.
void forget(const QString& folder);

} // namespace DisplayNames
