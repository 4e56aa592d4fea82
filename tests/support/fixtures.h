#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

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
// The same for a file whose name is given as the bytes the folder holds (which need not be text).
void writeFileNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes);
// Empty when the file can't be read.
QByteArray readFileNamed(const QString& folder, const QByteArray& name);
// Runs check here, or, when the tests run as root (whom file permissions do not bind), in a
// forked child that runs as nobody; gives check's result, which must lie in 0..250. Folders the
// check passes through must be open to others (0711).
int asUnprivilegedUser(const std::function<int()>& check);
// Names in a folder, sorted, hidden ones included.
QStringList listNames(const QString& folder);
// The most memory the process has held so far (its peak resident size).
long peakMemoryKiB();

// While it lives, writes past the given file size fail with EFBIG, also for the superuser: a
// real way to make a copy or a write fail halfway.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    qint64 m_previous;
};

} // namespace fixtures
