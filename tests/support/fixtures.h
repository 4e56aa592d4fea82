#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

// Small real files for tests.
namespace fixtures {

// Writes the bytes, making missing parent folders; fails the process on error.
void writeFile(const QString& path, const QByteArray& bytes = "x");
void makeFolder(const QString& path);
// A JPEG or PNG (by extension) of the given size in one colour.
void writeImage(const QString& path, int width = 64, int height = 48, QColor color = Qt::red);
void symlinkTo(const QString& target, const QString& link);
// What a file name promises but does not hold, by the name's start: "folder…" makes a folder,
// "fifo…" a FIFO, "missing…" nothing; any other name a file of the bytes.
void makeEntry(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Names in a folder, sorted, hidden ones included.
QStringList listNames(const QString& folder);

} // namespace fixtures
