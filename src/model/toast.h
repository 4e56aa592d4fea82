#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// A transient status message in the viewer. Every posted message gets a fresh id, so the same
// text posted twice is still two different messages to its observers.
struct Toast {
    // The one button a message may carry.
    struct Action {
        enum class Kind { relocate, useAsDestination, reveal, showTrash };

        Kind kind = Kind::showTrash;
        // The liked item (relocate), a folder (useAsDestination), a file (reveal); empty for
        // showTrash.
        QString url;

        static Action relocate(const QString& item) { return {Kind::relocate, item}; }
        static Action useAsDestination(const QString& folder) {
            return {Kind::useAsDestination, folder};
        }
        static Action reveal(const QString& file) { return {Kind::reveal, file}; }
        static Action showTrash() { return {Kind::showTrash, {}}; }

        bool operator==(const Action&) const = default;
    };

    QString message;
    QString systemImage;
    std::optional<Action> action;
    QUuid id = QUuid::createUuid();

    bool operator==(const Toast&) const = default;
};
