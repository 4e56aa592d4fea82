#pragma once

#include "model/clip_edit.h"
#include "model/edit_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

// What a copy into a new folder made, so that undo removes only copies that are still unchanged.
struct CopiedGroup {
    struct Copy {
        QString url;
        // The copy's file fingerprint taken right after copying; none when it could not be taken.
        std::optional<QList<qint64>> fingerprint;
    };

    QList<Copy> copies;
    // Names of the like and clip records carried over into the new folder's records.
    QStringList likes;
    QStringList clips;
    // The like destination whose records received them.
    QString destination;
};

// One undoable change to files, as the history keeps it. A plain value without equality: undo and
// redo find an entry by its id.
struct Change {
    struct Clips {
        ClipEdit edit;
    };
    struct CutStart {
        double time = 0;
    };
    struct Trash {
        // The item's place in the Trash, once it is there.
        std::optional<QString> place;
    };
    struct Group {
        QString folder;
        QStringList items;
        bool created = false;
        // Names of the items whose like the forward run made in the folder's store. Undo takes
        // back only these: a like that was there before and that the move only reused stays.
        QStringList likesMade;
    };
    struct CopyGroup {
        QString folder;
        QStringList items;
        std::optional<CopiedGroup> made;
    };
    struct Batch {
        std::vector<Change> parts;
        QString label;
    };
    struct Render {
        EditState state;
        QString name;
        std::optional<QString> output;
        std::optional<QString> digest;
    };
    struct Sequence {
        EditState before;
        EditState after;
        QString name;
    };
    struct Rename {
        QString to;
    };
    struct Like {};
    struct Unlike {};

    using Kind = std::variant<Clips, CutStart, Trash, Group, CopyGroup, Batch, Render, Sequence,
                              Rename, Like, Unlike>;

    Kind kind;
    // The folder the item belonged to when the change was made; with destination it picks the
    // like records the change touches.
    QString folder;
    // The item the change is about.
    QString source;
    // The like destination in force when the change was made.
    std::optional<QString> destination;
    QUuid id = QUuid::createUuid();
};
