#include "platform/digest.h"

#include "platform/paths.h"

#include <QCoreApplication>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t chunkSize = 1 << 20;

// Closes the descriptor however the read ends.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

Error openFailure(int errnum, const QString& path) {
    if (errnum == ENOENT || errnum == ENOTDIR)
        return Error::missingToOpen(path);
    const QString name = QStringLiteral("\u201c%1\u201d").arg(paths::lastComponent(path));
    QString message;
    if (errnum == ELOOP)
        message = QCoreApplication::translate(
                      "Error", "The file %1 couldn\u2019t be opened because it is a symbolic link.")
                      .arg(name);
    else if (errnum != EACCES && errnum != EPERM)
        message = QCoreApplication::translate("Error", "The file %1 couldn\u2019t be opened: %2.")
                      .arg(name, QString::fromLocal8Bit(std::strerror(errnum)));
    return Error::noPermission(path, message);
}

QString hex(const unsigned char* bytes, unsigned int length) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), length).toHex());
}

Result<QString> hashDescriptor(int fd, const QString& path) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr))
        return Error::other(QStringLiteral("SHA-256 is not available"));
    std::vector<unsigned char> buffer(chunkSize);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error::posix(errno, path);
        }
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got));
    }
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), result, &length);
    return hex(result, length);
}

} // namespace

std::optional<Fingerprint> fingerprint(const QString& path) {
    struct stat info;
    if (::lstat(paths::native(path).constData(), &info) != 0)
        return std::nullopt;
    return Fingerprint{static_cast<qint64>(info.st_dev),
                       static_cast<qint64>(info.st_ino),
                       static_cast<qint64>(info.st_size),
                       info.st_mtim.tv_sec,
                       info.st_mtim.tv_nsec,
                       info.st_ctim.tv_sec,
                       info.st_ctim.tv_nsec};
}

Result<QString> digest(const QString& path) {
    const int fd =
        ::open(paths::native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return openFailure(errno, path);
    FileDescriptor guard{fd};
    struct stat info;
    // The descriptor is checked, not the path, so the bytes hashed are those of the file tested.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Error::gallery(GalleryError::changedCopy);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return hashDescriptor(fd, path);
}
