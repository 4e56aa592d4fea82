#pragma once

#include <QString>
#include <QUuid>

// The notice of a finished rename, forwards or backwards. Each has its own id, so renaming back
// and forth between two names still gives a new notice every time.
struct RenameEvent {
    RenameEvent(QString oldURL, QString newURL)
        : oldURL(std::move(oldURL)), newURL(std::move(newURL)) {}

    QString oldURL;
    QString newURL;
    QUuid id = QUuid::createUuid();

    bool operator==(const RenameEvent&) const = default;
};
