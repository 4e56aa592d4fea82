#pragma once

#include <QList>
#include <QString>

// The symbol names written in the application's sources, found the ways the code passes them on:
// any literal of dotted lower-case words ("heart.fill"), and a single word ("trash") where it is
// an argument of a call that takes a symbol (notify, report, Symbols::icon, an EmptyState, a
// function named after symbols) or the value given to a name that holds one ("symbols = {…}",
// ".symbol = …", "systemImage = …"). Reverse-domain names ("app.morvane.files") and settings
// keys (given to a name with "key" in it) are no symbols.
struct SymbolUse {
    QString name;
    QString file;
    int line = 0;
};

QList<SymbolUse> symbolUses(const QString& sourceFolder);
// Comments blanked out, strings and line breaks kept, so positions still name their lines.
QString withoutComments(const QString& source);
QList<SymbolUse> symbolUsesIn(const QString& source, const QString& file);
