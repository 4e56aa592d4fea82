// The record files of a store: the destination check, reading with validation, the likes cache
// and its fingerprint rule, and the atomic writes.
#include "core/record_json.h"
#include "core/selection_store.h"
#include "platform/file_ops.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SelectionStore::likesFileName = QStringLiteral(".velto-selections.json");
const QString SelectionStore::clipsFileName = QStringLiteral(".velto-clips.json");

namespace {

constexpr qint64 maxRecordFileSize = 8 * 1024 * 1024;
constexpr qsizetype digestLength = 64;

Error invalidManifest() {
    return Error::gallery(GalleryError::invalidManifest);
}

Status checkPlainFolder(const QString& folder) {
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return Error::posix(errno, folder);
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
        return Error::gallery(GalleryError::invalidSelectionFolder);
    return success();
}

// The whole file, opened without following a link; a link, anything but a regular file, a file
// over the cap or a failed read is a damaged record file.
Result<QByteArray> readRecordFile(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return invalidManifest();
    QFile file;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxRecordFileSize ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return invalidManifest();
    }
    QByteArray bytes = file.read(info.st_size + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxRecordFileSize)
        return invalidManifest();
    return bytes;
}

// Every record of a record file, or a damaged record file when one of them can't be read.
template <class Record, class Decode, class Readable>
Result<QList<Record>> readRecords(const QString& path, Decode decode, Readable readable) {
    const Result<QByteArray> bytes = readRecordFile(path);
    if (!bytes)
        return bytes.error();
    const std::optional<QList<Record>> records = decode(*bytes);
    if (!records || !std::all_of(records->begin(), records->end(), readable))
        return invalidManifest();
    return *records;
}

// Characters as the user sees them, so a digest with combining marks counts like the eye does.
qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

bool SelectionStore::readable(const SelectionRecord& record) {
    return safeName(record.sourceName) && safeName(record.savedName) &&
           graphemeCount(record.digest) == digestLength;
}

bool SelectionStore::readable(const ClipRecord& clip) {
    return safeName(clip.sourceName) && safeName(clip.fileName) &&
           graphemeCount(clip.digest) == digestLength && clip.end > clip.start;
}

bool SelectionStore::safeName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

Status SelectionStore::validateFolder(bool create) {
    if (fileops::exists(m_destinationFolder))
        return checkPlainFolder(m_destinationFolder);
    if (!create)
        return success();
    if (::mkdir(QFile::encodeName(m_destinationFolder).constData(), 0777) == 0)
        return success();
    // Made meanwhile, or a dangling link holds the name.
    if (errno == EEXIST)
        return checkPlainFolder(m_destinationFolder);
    return Error::posix(errno, m_destinationFolder);
}

Result<QList<SelectionRecord>>
SelectionStore::readLikesFile(const std::optional<Fingerprint>& current) const {
    if (!current)
        return QList<SelectionRecord>();
    return readRecords<SelectionRecord>(likesPath(), RecordJson::decodeLikes,
                                        [](const SelectionRecord& r) { return readable(r); });
}

Result<QList<SelectionRecord>> SelectionStore::allRecords() {
    if (Status valid = validateFolder(false); !valid)
        return valid.error();
    if (m_unsaved && m_manifest)
        return m_manifest->records;
    const std::optional<Fingerprint> current = fingerprint(likesPath());
    if (m_manifest && m_manifest->fingerprint == current)
        return m_manifest->records;
    m_manifest.reset();
    Result<QList<SelectionRecord>> records = readLikesFile(current);
    if (records)
        m_manifest = Manifest{*records, current};
    return records;
}

// Records held back in memory may be older than the file: another store may have written its
// own records since. Those are taken from the file so that this write doesn't drop them.
Result<QList<SelectionRecord>>
SelectionStore::mergedWithDisk(const QList<SelectionRecord>& records,
                               const std::optional<Fingerprint>& known) const {
    const std::optional<Fingerprint> current = fingerprint(likesPath());
    if (current == known)
        return records;
    const Result<QList<SelectionRecord>> onDisk = readLikesFile(current);
    if (!onDisk)
        return onDisk.error();
    return filtered(*onDisk, false) + filtered(records, true);
}

Status SelectionStore::write(const QList<SelectionRecord>& records, bool keepOnFailure) {
    const bool heldUnsaved = m_unsaved;
    const std::optional<Fingerprint> known = m_manifest ? m_manifest->fingerprint : std::nullopt;
    m_manifest = Manifest{records, known};
    if (m_deferringSaves) {
        m_unsaved = true;
        return success();
    }
    const Result<QList<SelectionRecord>> toWrite =
        heldUnsaved ? mergedWithDisk(records, known) : Result<QList<SelectionRecord>>(records);
    const Status written =
        toWrite ? fileops::writeAtomically(likesPath(), RecordJson::encodeLikes(*toWrite))
                : Status(toWrite.error());
    if (written) {
        m_manifest = Manifest{*toWrite, fingerprint(likesPath())};
        m_unsaved = false;
        return success();
    }
    m_unsaved = keepOnFailure;
    if (!keepOnFailure)
        m_manifest.reset();
    return written;
}

Result<QList<ClipRecord>> SelectionStore::allClips() {
    if (Status valid = validateFolder(false); !valid)
        return valid.error();
    if (!fileops::exists(clipsPath()))
        return QList<ClipRecord>();
    return readRecords<ClipRecord>(clipsPath(), RecordJson::decodeClips,
                                   [](const ClipRecord& c) { return readable(c); });
}

Status SelectionStore::writeClips(const QList<ClipRecord>& clips) {
    const std::optional<QByteArray> bytes = RecordJson::encodeClips(clips);
    if (!bytes)
        return Error::other(QCoreApplication::translate(
            "Error", "The times of a clip aren\u2019t numbers that can be saved."));
    return fileops::writeAtomically(clipsPath(), *bytes);
}

void SelectionStore::deferSaves() {
    m_deferringSaves = true;
}

Status SelectionStore::flush() {
    m_deferringSaves = false;
    if (!m_unsaved || !m_manifest)
        return success();
    const QList<SelectionRecord> held = m_manifest->records;
    return write(held, true);
}
