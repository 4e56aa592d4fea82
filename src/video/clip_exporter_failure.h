#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace ClipExporter {

// Why composing or writing an edit failed, with the message the user is shown.
struct Failure {
    enum class Kind { failed, unsupported };

    Kind kind = Kind::failed;
    // For failed: what went wrong underneath, added to the message.
    std::optional<QString> detail;

    QString message() const {
        if (kind == Kind::unsupported)
            return QCoreApplication::translate(
                "ClipExporter",
                "This video can\u2019t be cut; its format doesn\u2019t support exporting.");
        QString text =
            QCoreApplication::translate("ClipExporter", "The clip couldn\u2019t be saved.");
        if (detail)
            text += ' ' + *detail;
        return text;
    }

    bool operator==(const Failure&) const = default;
};

} // namespace ClipExporter
