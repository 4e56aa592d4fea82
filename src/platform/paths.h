#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>

class QUrl;

// File locations are absolute paths in a QString; these are the operations on them.
// Two locations are the same when their paths are equal.
namespace paths {

// Lexically cleaned absolute path: "." and ".." removed, no trailing slash. Links are kept.
QString standardized(const QString& path);

// Symbolic links resolved in every component that exists; the rest is kept as given.
QString resolvingSymlinks(const QString& path);

QString lastComponent(const QString& path);
// The last component in curly quotes, as a message names a file or a folder.
QString quotedName(const QString& path);
QString parent(const QString& path);
QString appending(const QString& folder, const QString& name);

// The extension of the last component in lower case, without the dot; empty when there is none.
QString extensionLower(const QString& path);

// A file name split at its last dot: ("IMG_1", "jpg"), ("a.tar", "gz"). A name without a dot, a
// hidden name with no other dot (".profile") and a name ending in a dot have no extension.
std::pair<QString, QString> splitExtension(const QString& name);

// File names are bytes and paths here are text; the two stand for each other only when they
// convert into each other exactly. Bytes that are not UTF-8 decode to U+FFFD and text with a lone
// surrogate encodes to it, so either could name another file that really has U+FFFD in its name.
// Every name from the disk and every path from outside goes through one of these.

// The text of a name or path read from the system, or nothing when it has no faithful text.
std::optional<QString> fromNative(QByteArrayView bytes);
// The bytes for the system calls: empty, which every call refuses, for a path with no faithful
// bytes, so such a path never reaches another file.
QByteArray native(const QString& path);
bool isFaithful(const QString& path);
// The path of a local file URL, decoded from its percent-escaped bytes; nothing for another
// scheme or for bytes with no faithful text.
std::optional<QString> fromFileUrl(const QUrl& url);

} // namespace paths
