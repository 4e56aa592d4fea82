/*
 * Renames a file by two moves that never replace anything, with a JSON note on disk for the time
 * between them. begin() writes the note and hides the file, finish() moves it on and drops the
 * note, and run() does one after the other. The note and the hidden file share a folder and an
 * owner suffix, so either path can be worked out from the other. recover() relies on this to get
 * from the notes left in a folder to their hidden files.
 */
#include "core/case_rename.h"

#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/temporaries.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace CaseRename {

namespace {

const QString hiddenPrefix = QStringLiteral(".morvane-rename-");
// The note of a hidden file shares its owner: ".morvane-rename-note-<owner>".
const QString notePrefix = QStringLiteral(".morvane-rename-note-");

// Carries the owner over: ".morvane-rename-X" becomes ".morvane-rename-note-X" in the same folder.
// The name must start with hiddenPrefix, whose length is cut off without a check.
QString noteOf(const QString& temporary) {
    const QString owner = paths::lastComponent(temporary).mid(hiddenPrefix.size());
    return paths::appending(paths::parent(temporary), notePrefix + owner);
}

QString hiddenOf(const QString& note) {
    const QString owner = paths::lastComponent(note).mid(notePrefix.size());
    return paths::appending(paths::parent(note), hiddenPrefix + owner);
}

void removeNote(const QString& note) {
    ::unlink(paths::native(note).constData());
}

// The two names a note holds; none when it can't be read or isn't one of ours.
std::optional<std::pair<QString, QString>> readNote(const QString& note) {
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject names = QJsonDocument::fromJson(file.readAll()).object();
    const QString from = names.value(QStringLiteral("from")).toString();
    const QString to = names.value(QStringLiteral("to")).toString();
    // Only plain names of this folder, so a note can never move a file elsewhere.
    for (const QString& name : {from, to}) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
            name == QLatin1String(".."))
            return std::nullopt;
    }
    return std::pair{from, to};
}

void recoverNote(const QString& note) {
    const QString hidden = hiddenOf(note);
    // With no hidden file the rename either never got past its note or has already ended, so only
    // the note is left to clear away.
    if (!fileops::occupied(hidden)) {
        removeNote(note);
        return;
    }
    // A note that gives no usable names stays on disk, and so does its hidden file.
    const auto names = readNote(note);
    if (!names)
        return;
    const QString folder = paths::parent(note);
    for (const QString& name : {names->second, names->first}) {
        if (fileops::moveNoReplace(hidden, paths::appending(folder, name))) {
            removeNote(note);
            return;
        }
    }
}

} // namespace

Result<QString> begin(const QString& from, const QString& to) {
    const QString temporary =
        paths::appending(paths::parent(from), Temporaries::name(hiddenPrefix));
    const QJsonObject names{{QStringLiteral("from"), paths::lastComponent(from)},
                            {QStringLiteral("to"), paths::lastComponent(to)}};
    const QString note = noteOf(temporary);
    // The note has to exist before the file is hidden. A process that ends between the two steps
    // then leaves a lone note, which recovery deletes; the other order could leave a hidden file
    // with no record of its names.
    if (Status written = fileops::writeAtomically(note, QJsonDocument(names).toJson()); !written)
        return written.error();
    if (Status hidden = fileops::moveNoReplace(from, temporary); !hidden) {
        removeNote(note);
        return hidden.error();
    }
    return temporary;
}

Status finish(const QString& temporary, const QString& from, const QString& to) {
    // The first move's status is what the caller gets, even when the file could be put back under
    // its old name, so success means that it has the new one.
    const Status moved = fileops::moveNoReplace(temporary, to);
    if (!moved && !fileops::moveNoReplace(temporary, from))
        return moved; // Still hidden: the note stays, for the next open to put it back.
    removeNote(noteOf(temporary));
    return moved;
}

Status run(const QString& from, const QString& to) {
    const Result<QString> temporary = begin(from, to);
    if (!temporary)
        return temporary.error();
    return finish(*temporary, from, to);
}

void recover(const QString& folder) {
    // The notes start with a dot, so the listing finds them only with QDir::Hidden.
    const QStringList notes =
        QDir(folder).entryList({notePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : notes) {
        if (Temporaries::isLeftover(name.toStdString(), notePrefix.toStdString()))
            recoverNote(paths::appending(folder, name));
    }
}

} // namespace CaseRename
