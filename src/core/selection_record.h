#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One like: which file of which folder was copied to which name, and the digest the copy is
// trusted by. ownsCopy is false when the copy was already there or was taken over.
struct SelectionRecord {
    QString sourceName;
    QString savedName;
    QString digest;
    bool ownsCopy = false;
    // Source folder with links resolved; absent means the destination folder's parent.
    std::optional<QString> sourceFolder;

    bool operator==(const SelectionRecord&) const = default;
};

// The outcome of one like: the record, where the copy is, and whether the record is new.
struct SelectionResult {
    SelectionRecord record;
    QString destination;
    bool isNew = false;

    bool operator==(const SelectionResult&) const = default;
};

// The outcome of undoing every like of a folder.
struct BulkUndoResult {
    QList<SelectionRecord> removed;
    QList<SelectionRecord> remaining;
    QStringList failures;

    bool operator==(const BulkUndoResult&) const = default;
};
