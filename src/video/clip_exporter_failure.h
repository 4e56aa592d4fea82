#pragma once

#include "platform/error.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace ClipExporter {

// What a media error of the exporter and the writers under it is, carried by its code.
enum class FailureCode : int { other, failed, unsupported, notCopyable };

// Why composing or writing an edit failed, with the message the user is shown.
struct Failure {
    enum class Kind { failed, unsupported };
    // What was being made, which a failed write names.
    enum class Made { clip, edit, stillMovie };

    Kind kind = Kind::failed;
    // For failed: what went wrong underneath, added to the message.
    std::optional<QString> detail;
    Made made = Made::clip;

    QString message() const {
        if (kind == Kind::unsupported)
            return QCoreApplication::translate(
                "ClipExporter",
                "This video can\u2019t be cut; its format doesn\u2019t support exporting.");
        QString text = headline(made);
        if (detail)
            text += ' ' + *detail;
        return text;
    }

    // The error that carries the failure, its kind in its code.
    Error error() const {
        const FailureCode code =
            kind == Kind::unsupported ? FailureCode::unsupported : FailureCode::failed;
        return Error::media(message(), int(code), detail.value_or(QString()));
    }

    static QString headline(Made made) {
        switch (made) {
        case Made::edit:
            return QCoreApplication::translate("ClipExporter",
                                               "The edited video couldn\u2019t be saved.");
        case Made::stillMovie:
            return QCoreApplication::translate("ClipExporter",
                                               "The photo\u2019s movie couldn\u2019t be made.");
        case Made::clip:
            break;
        }
        return QCoreApplication::translate("ClipExporter", "The clip couldn\u2019t be saved.");
    }

    bool operator==(const Failure&) const = default;
};

// The outcome of writing what was made, its failure told as that thing's: the writers under the
// exporter, which serve clips, edits and still movies alike, word a failed write as a clip's.
// Every other error stays as it is.
inline Status told(Status written, Failure::Made made) {
    if (written || written.error().kind() != Error::Kind::media ||
        written.error().code() != int(FailureCode::failed))
        return written;
    Failure failure{Failure::Kind::failed, std::nullopt, made};
    if (const QString& detail = written.error().detail(); !detail.isEmpty())
        failure.detail = detail;
    return failure.error();
}

} // namespace ClipExporter
