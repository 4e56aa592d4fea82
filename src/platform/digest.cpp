/*
 * Identifies files in two ways: cheaply by their lstat metadata, or exactly by hashing their
 * content. A content digest opens the path once, then checks and reads that descriptor alone,
 * feeding each piece to a Sha256. A hash whose OpenSSL context couldn't be set up ignores what it
 * is fed and gives an empty result, which becomes an error once the file is read.
 */
#include "platform/digest.h"

#include "platform/paths.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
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

Result<QString> hashDescriptor(int fd, const QString& path) {
    Sha256 hash;
    std::vector<unsigned char> buffer(chunkSize);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // The error takes errno before the caller's guard closes the descriptor, which could
            // overwrite it.
            return Error::posix(errno, path);
        }
        // A read may fill only part of the buffer, so just the bytes received count: 1 MiB and 10
        // bytes can arrive as 1048576, then 10, then the 0 that ends the loop.
        hash.add(buffer.data(), static_cast<size_t>(got));
    }
    const QByteArray result = hash.result();
    if (result.isEmpty())
        return Error::other(QStringLiteral("SHA-256 is not available"));
    return QString::fromLatin1(result.toHex());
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
        return Error::openFailure(errno, path);
    FileDescriptor guard{fd};
    struct stat info;
    // The descriptor is checked, not the path, so the bytes hashed are those of the file tested.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Error::gallery(GalleryError::changedCopy);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return hashDescriptor(fd, path);
}

Sha256::Sha256() : m_context(EVP_MD_CTX_new()) {
    // A failed setup leaves the pointer null, the one state that the other methods test.
    if (m_context && !EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr)) {
        EVP_MD_CTX_free(m_context);
        m_context = nullptr;
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_context);
}

void Sha256::add(const void* data, size_t size) {
    if (m_context)
        EVP_DigestUpdate(m_context, data, size);
}

QByteArray Sha256::result() {
    if (!m_context)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest, &length);
    // A finished context takes no more data until it is initialised again.
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}
