#pragma once

#include <QString>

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

} // namespace paths
