#pragma once

#include <QString>

#include <utility>
#include <variant>

// The listing and record errors the user sees, each with its own message.
enum class GalleryError {
    noImages,
    invalidSelectionFolder,
    invalidManifest,
    changedCopy,
    sourceChanged
};

QString galleryErrorMessage(GalleryError error);

// The one error value that crosses threads: what went wrong and what the user is told.
class Error {
public:
    enum class Kind { gallery, fileExists, noSuchFile, noPermission, posix, media, other };

    static Error gallery(GalleryError error);
    // The same case in other words, where the case's own message would name the wrong thing.
    static Error gallery(GalleryError error, const QString& message);
    // Picks the kind from errno (ENOENT, EEXIST, EACCES/EPERM) and words the message with the path.
    static Error posix(int errnum, const QString& path);
    static Error fileExists(const QString& path);
    static Error noSuchFile(const QString& path);
    // A file that was to be opened is not there.
    static Error missingToOpen(const QString& path);
    // A file that was to be opened couldn't be, in words for the errno: not there (as above), a
    // symbolic link, or not to be read.
    static Error openFailure(int errnum, const QString& path);
    static Error noPermission(const QString& path, const QString& message = {});
    // A code tells apart the media failures that a caller acts on, each named where it is made;
    // the detail is what went wrong underneath, which the message includes.
    static Error media(const QString& message, int code = 0, const QString& detail = {});
    static Error other(const QString& message);

    Kind kind() const { return m_kind; }
    bool is(GalleryError error) const { return m_kind == Kind::gallery && m_gallery == error; }
    GalleryError galleryError() const { return m_gallery; }
    int code() const { return m_code; }
    const QString& path() const { return m_path; }
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }

    bool operator==(const Error&) const = default;

private:
    Error(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
    // An error about the file at path, with the errno that stands for it.
    static Error aboutFile(Kind kind, QString message, int code, const QString& path);

    Kind m_kind;
    GalleryError m_gallery = GalleryError::noImages;
    int m_code = 0;
    QString m_path;
    QString m_message;
    QString m_detail;
};

// A value or an error; work on a queue returns one of these instead of throwing.
template <class T> class [[nodiscard]] Result {
public:
    // QCoro's tasks need a default value; it is an error until a real result is assigned.
    Result() : m_state(Error::other(QStringLiteral("No result"))) {}
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const Error& error() const { return std::get<1>(m_state); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, Error> m_state;
};

struct Done {
    bool operator==(const Done&) const = default;
};

// Result of work that has nothing to give back but may fail.
using Status = Result<Done>;

inline Status success() {
    return Done{};
}
