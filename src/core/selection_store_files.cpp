// The record files of a store: the destination check, reading with validation, the likes cache
// and its fingerprint rule, and the atomic writes.
#include "core/record_json.h"
#include "core/selection_store.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/temporaries.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QSet>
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
    if (::lstat(paths::native(folder).constData(), &info) != 0)
        return Error::posix(errno, folder);
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
        return Error::gallery(GalleryError::invalidSelectionFolder);
    return success();
}

// The whole file, opened without following a link; a link, anything but a regular file, a file
// over the cap or a failed read is a damaged record file.
std::optional<QByteArray> readRecordFile(const QString& path) {
    const int fd =
        ::open(paths::native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxRecordFileSize ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.read(info.st_size + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxRecordFileSize)
        return std::nullopt;
    return bytes;
}

// Every record of a record file, or the file's own damage error when one of them can't be read.
template <class Record, class Decode, class Readable>
Result<QList<Record>> readRecords(const QString& path, Decode decode, Readable readable,
                                  const Error& damaged) {
    const std::optional<QByteArray> bytes = readRecordFile(path);
    if (!bytes)
        return damaged;
    const std::optional<QList<Record>> records = decode(*bytes);
    if (!records || !std::all_of(records->begin(), records->end(), readable))
        return damaged;
    return *records;
}

// A missing destination reads as empty, and is made when asked; one that exists must be a plain
// folder.
Status checkOrMakeFolder(const QString& folder, bool create) {
    if (fileops::exists(folder))
        return checkPlainFolder(folder);
    if (!create)
        return success();
    if (::mkdir(paths::native(folder).constData(), 0777) == 0)
        return success();
    // Made meanwhile, or a dangling link holds the name.
    if (errno == EEXIST)
        return checkPlainFolder(folder);
    return Error::posix(errno, folder);
}

// Temporaries that a killed writer left go the first time this process uses a destination; the
// leftovers of a writer that dies later wait for the next process.
void removeLeftoversOnce(const QString& destination) {
    static QMutex mutex;
    static QSet<QString> cleaned;
    {
        const QMutexLocker lock(&mutex);
        if (cleaned.contains(destination))
            return;
    }
    const bool listed = Temporaries::removeLeftovers(
        destination, {SelectionStore::copyPrefix, SelectionStore::exportPrefix,
                      fileops::temporaryPrefix(SelectionStore::likesFileName),
                      fileops::temporaryPrefix(SelectionStore::clipsFileName)});
    if (listed) {
        const QMutexLocker lock(&mutex);
        cleaned.insert(destination);
    }
}

// Characters as the user sees them, so a digest with combining marks counts like the eye does.
qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Text that a write saves as it was read; a lone surrogate has no UTF-8 form, so the next write
// would change it and the record would name another folder.
bool savable(const std::optional<QString>& text) {
    return !text || QStringView(*text).isValidUtf16();
}

bool savableDigest(const QString& digest) {
    return graphemeCount(digest) == digestLength && savable(digest);
}

} // namespace

// A damaged clips file is the same failure as a damaged likes file, told in its own words.
Error SelectionStore::invalidClips() {
    return Error::gallery(GalleryError::invalidManifest,
                          QCoreApplication::translate(
                              "Error", "Morvane couldn\u2019t read its record of your clips. Your "
                                       "videos are safe; check the destination folder in File "
                                       "Manager."));
}

bool SelectionStore::readable(const SelectionRecord& record) {
    return safeName(record.sourceName) && safeName(record.savedName) &&
           savable(record.sourceFolder) && savableDigest(record.digest);
}

bool SelectionStore::readable(const ClipRecord& clip) {
    return safeName(clip.sourceName) && safeName(clip.fileName) && savable(clip.sourceFolder) &&
           savableDigest(clip.digest) && clip.end > clip.start;
}

// A lone surrogate has no UTF-8 form: the next write would save another name in its place.
bool SelectionStore::safeName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0')) &&
           QStringView(name).isValidUtf16();
}

Status SelectionStore::validateFolder(bool create) {
    const Status valid = checkOrMakeFolder(m_destinationFolder, create);
    if (valid)
        removeLeftoversOnce(m_destinationFolder);
    return valid;
}

Result<QList<SelectionRecord>>
SelectionStore::readLikesFile(const std::optional<Fingerprint>& current) const {
    if (!current)
        return QList<SelectionRecord>();
    return readRecords<SelectionRecord>(
        likesPath(), RecordJson::decodeLikes, [](const SelectionRecord& r) { return readable(r); },
        invalidManifest());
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
    return readRecords<ClipRecord>(
        clipsPath(), RecordJson::decodeClips, [](const ClipRecord& c) { return readable(c); },
        invalidClips());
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
