/*
 * Builds errors from a kind and a message, adding an error number, a path, a gallery case or a
 * detail where there is one. Callers holding an errno pass it to posix or, after a failed open, to
 * openFailure; these choose the kind and the wording from it. The other factories fix the kind
 * themselves or take it from the caller. The wording is settled when the error is made, so later
 * code tells errors apart by the kind and the other fields.
 */
#include "platform/error.h"

#include "platform/paths.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

QString galleryErrorMessage(GalleryError error) {
    switch (error) {
    case GalleryError::noImages:
        return QCoreApplication::translate("GalleryError",
                                           "There are no photos or videos to open in this folder.");
    case GalleryError::invalidSelectionFolder:
        return QCoreApplication::translate(
            "GalleryError", "The destination must be an ordinary folder. Choose "
                            "another folder, or check this location in File Manager.");
    case GalleryError::invalidManifest:
        return QCoreApplication::translate(
            "GalleryError", "Morvane couldn\u2019t read its record of your likes. Your photos are "
                            "safe; check the destination folder in File Manager.");
    case GalleryError::changedCopy:
        return QCoreApplication::translate("GalleryError",
                                           "This copy has changed since Morvane made it, so it was "
                                           "left in place to keep your file safe.");
    case GalleryError::sourceChanged:
        return QCoreApplication::translate(
            "GalleryError", "The photo changed while it was being copied. Please try again.");
    }
    // Reached only by a value that has no case above.
    return {};
}

using paths::quotedName;

Error Error::gallery(GalleryError error) {
    return gallery(error, galleryErrorMessage(error));
}

// The case is stored beside the message, so gallery errors can be told apart even when the caller
// supplies its own words.
Error Error::gallery(GalleryError error, const QString& message) {
    Error e(Kind::gallery, message);
    e.m_gallery = error;
    return e;
}

Error Error::posix(int errnum, const QString& path) {
    // Numbers outside the groups below keep this general kind and are told apart by their code.
    Kind kind = Kind::posix;
    if (errnum == ENOENT)
        kind = Kind::noSuchFile;
    else if (errnum == EEXIST)
        kind = Kind::fileExists;
    else if (errnum == EACCES || errnum == EPERM)
        kind = Kind::noPermission;
    // The system words its reason in the locale's encoding. The copy also outlives strerror's
    // buffer, which a later call may reuse.
    const QString reason = QString::fromLocal8Bit(std::strerror(errnum));
    // Without a path there is no name to put into the sentence, so the bare reason is the message.
    QString message = path.isEmpty()
                          ? reason
                          : QCoreApplication::translate("Error", "%1 couldn\u2019t be used: %2.")
                                .arg(quotedName(path), reason);
    // Moves never fall back to copy-and-delete, so this one needs words the user can act on.
    if (errnum == EXDEV)
        message = QCoreApplication::translate(
                      "Error", "%1 couldn\u2019t be moved because the destination is on another "
                               "disk.")
                      .arg(quotedName(path));
    // EXDEV has changed only the words: its kind is still posix, and the code is what marks a move
    // between disks.
    Error e(kind, message);
    e.m_code = errnum;
    e.m_path = path;
    return e;
}

// Derives nothing from the code, unlike posix, so the caller must pass a kind and a code that
// agree, as fileExists does with EEXIST.
Error Error::aboutFile(Kind kind, QString message, int code, const QString& path) {
    Error e(kind, std::move(message));
    e.m_code = code;
    e.m_path = path;
    return e;
}

Error Error::fileExists(const QString& path) {
    return aboutFile(
        Kind::fileExists,
        QCoreApplication::translate(
            "Error", "%1 couldn\u2019t be saved because an item with that name already exists.")
            .arg(quotedName(path)),
        EEXIST, path);
}

Error Error::noSuchFile(const QString& path) {
    return aboutFile(Kind::noSuchFile,
                     QCoreApplication::translate("Error", "The file %1 doesn\u2019t exist.")
                         .arg(quotedName(path)),
                     ENOENT, path);
}

Error Error::missingToOpen(const QString& path) {
    return aboutFile(
        Kind::noSuchFile,
        QCoreApplication::translate(
            "Error", "The file %1 couldn\u2019t be opened because there is no such file.")
            .arg(quotedName(path)),
        ENOENT, path);
}

Error Error::openFailure(int errnum, const QString& path) {
    // ENOTDIR means that something along the path is not a folder, so the file can't be there
    // either. Both numbers leave with ENOENT as their code.
    if (errnum == ENOENT || errnum == ENOTDIR)
        return missingToOpen(path);
    // Left empty for EACCES and EPERM, which makes noPermission use its own wording.
    QString message;
    // An open with O_NOFOLLOW, such as the one in digest, gives ELOOP when the path's last part is
    // a symbolic link.
    if (errnum == ELOOP)
        message = QCoreApplication::translate(
                      "Error", "The file %1 couldn\u2019t be opened because it is a symbolic link.")
                      .arg(quotedName(path));
    else if (errnum != EACCES && errnum != EPERM)
        message = QCoreApplication::translate("Error", "The file %1 couldn\u2019t be opened: %2.")
                      .arg(quotedName(path), QString::fromLocal8Bit(std::strerror(errnum)));
    // The error carries EACCES whatever the number was. With EMFILE, for example, only the reason
    // inside the message still tells that too many files were open.
    return noPermission(path, message);
}

Error Error::noPermission(const QString& path, const QString& message) {
    Error e(Kind::noPermission,
            message.isEmpty()
                ? QCoreApplication::translate(
                      "Error", "The file %1 couldn\u2019t be opened because you don\u2019t have "
                               "permission to view it.")
                      .arg(quotedName(path))
                : message);
    e.m_code = EACCES;
    e.m_path = path;
    return e;
}

Error Error::media(const QString& message, int code, const QString& detail) {
    Error e(Kind::media, message);
    e.m_code = code;
    e.m_detail = detail;
    return e;
}

Error Error::other(const QString& message) {
    return Error(Kind::other, message);
}
