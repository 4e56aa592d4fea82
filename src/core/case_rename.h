#pragma once

#include "platform/error.h"

#include <QString>

// A rename that changes only the letter case of a file's name goes through a hidden temporary
// name, so that it works where the file system ignores case too. A note beside the temporary
// names the old and the new name first, so that a rename a crash or a kill cut in two is
// finished later instead of leaving the person's file hidden.
namespace CaseRename {

// Writes the note, then hides the file under its temporary name, which it gives.
Result<QString> begin(const QString& from, const QString& to);
// Gives the hidden file the new name, or its old one back when that fails; removes the note.
Status finish(const QString& temporary, const QString& from, const QString& to);
// Both steps.
Status run(const QString& from, const QString& to);

// Finishes the renames of the folder whose process ended between the two steps: the hidden file
// takes the new name, else its old one; a taken name is never replaced, and a file that can take
// neither stays hidden with its note. Renames of running processes are left alone.
void recover(const QString& folder);

} // namespace CaseRename
