#pragma once

#include <QString>

#include <utility>

// File locations are absolute paths in a QString; these are the operations on them.
// Two locations are the same when their paths are equal.
namespace paths {

// Lexically cleaned absolute path: "." and ".." removed, no trailing slash. Links are kept.
QString standardized(const QString& path);

// Symbolic links resolved in every component that exists; the rest is kept as given.
QString resolvingSymlinks(const QString& path);

QString lastComponent(const QString& path);
QString parent(const QString& path);
QString appending(const QString& folder, const QString& name);

// The extension of the last component in lower case, without the dot; empty when there is none.
QString extensionLower(const QString& path);

// A file name split at its last dot: ("IMG_1", "jpg"), ("a.tar", "gz"). A name without a dot, a
// hidden name with no other dot (".profile") and a name ending in a dot have no extension.
std::pair<QString, QString> splitExtension(const QString& name);

} // namespace paths
