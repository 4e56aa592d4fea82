/*
 * Finds symbol names in C++ sources by scanning the text with regular expressions and a small
 * bracket walker, without parsing the language. symbolUses reads each .cpp and .h file below a
 * folder and hands its text to symbolUsesIn, which blanks the comments and then makes three passes
 * over the result: dotted literals, arguments of calls that take a symbol, and values given to
 * names that hold one. The last two passes share collectFrom. Offsets must stay the same from the
 * source to the blanked text, because line numbers are counted from them.
 */
#include "symbol_uses.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Group 1 is the raw text between the quotes, with escapes left undecoded. A backslash takes the
// next character with it, so an escaped quote does not end the literal.
const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
const QRegularExpression symbolName(QStringLiteral(R"(^[a-z][a-z0-9]*(\.[a-z0-9]+)*$)"));
// Differs from symbolName in needing at least one dot: "heart.fill" matches both, "trash" only
// symbolName.
const QRegularExpression dottedName(QStringLiteral(R"(^[a-z][a-z0-9]*(\.[a-z0-9]+)+$)"));
const QRegularExpression reverseDomain(QStringLiteral(R"(^(app|org|com|io|net|public)\.)"));
const QRegularExpression sharedLibrary(QStringLiteral(R"(^lib.*\.so(\.[0-9]+)*$)"));
// The name a literal is given to: "const QString fooKey = QStringLiteral(" before it.
const QRegularExpression givenTo(QStringLiteral(R"re(\b(\w+)\s*=\s*(?:\w+\s*\(\s*)?$)re"));
const QRegularExpression call(QStringLiteral(R"(\b([A-Za-z_]\w*)\s*\()"));
// The lookahead keeps comparisons out: in "symbol == x" the first equals sign is followed by
// another, so nothing matches.
const QRegularExpression holder(QStringLiteral(R"(\b([A-Za-z_]\w*)\s*=(?!=))"));

// The callee is the bare identifier before the bracket, so Symbols::icon( arrives here as "icon".
// The set is matched exactly and with case; the "symbol" test ignores case and accepts the word
// anywhere in the name.
bool takesSymbol(const QString& callee) {
    static const QSet<QString> named{QStringLiteral("notify"),     QStringLiteral("report"),
                                     QStringLiteral("icon"),       QStringLiteral("tinted"),
                                     QStringLiteral("EmptyState"), QStringLiteral("addEntry")};
    return named.contains(callee) || callee.contains(QLatin1String("symbol"), Qt::CaseInsensitive);
}

bool holdsSymbol(const QString& name) {
    return name.contains(QLatin1String("symbol"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("systemImage"), Qt::CaseInsensitive);
}

// Calls that only make a string of a literal; a literal inside any other call (a command's
// name in Commands::get(…)) is that call's argument, not the symbol.
bool wrapsString(const QString& callee) {
    // The nameless entry stands for brackets without a callee: collectFrom records one for "{" and
    // "[", so literals in a brace list still count.
    static const QSet<QString> wrappers{QString(),
                                        QStringLiteral("QStringLiteral"),
                                        QStringLiteral("QLatin1String"),
                                        QStringLiteral("QLatin1StringView"),
                                        QStringLiteral("QString"),
                                        QStringLiteral("fromLatin1"),
                                        QStringLiteral("fromUtf8")};
    return wrappers.contains(callee);
}

// Lines count from 1. The text must be the blanked one with its line breaks in place, or the
// number would not fit the source file.
int lineAt(const QString& text, qsizetype position) {
    return int(text.left(position).count(u'\n')) + 1;
}

// Single-word literals of the expression starting at from, up to the end of its argument,
// initialiser or statement; gives the end.
qsizetype collectFrom(const QString& text, qsizetype from, const QString& file,
                      QList<SymbolUse>& uses) {
    // Holds one callee for each bracket still open, so its size follows depth. In icon(on ? "star"
    // : get("name")) the walk reports "star" but not "name", because "get" is on the list at that
    // point and is no string wrapper.
    QStringList callees;
    int depth = 0;
    qsizetype at = from;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c == u'"') {
            const QRegularExpressionMatch match = literal.match(text, at);
            const QString name = match.captured(1);
            if (std::ranges::all_of(callees, wrapsString) && symbolName.match(name).hasMatch())
                uses.append({name, file, lineAt(text, at)});
            // Stops on the closing quote, which the loop then steps past, so commas and brackets
            // inside the string are not taken for structure.
            at = match.capturedEnd() - 1;
        } else if (c == u'(' || c == u'{' || c == u'[') {
            // Walks back over the identifier before the bracket. For Commands::get( it stops at
            // the colon and yields "get".
            qsizetype start = at;
            while (start > 0 &&
                   (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == u'_'))
                --start;
            callees.append(c == u'(' ? text.mid(start, at - start) : QString());
            ++depth;
        } else if (c == u')' || c == u'}' || c == u']') {
            // A closing bracket that was not opened here belongs to the enclosing call or block,
            // so it ends the expression. The returned position is then on that bracket, which
            // tells the caller that no argument follows.
            if (--depth < 0)
                break;
            callees.removeLast();
        } else if ((c == u',' || c == u';') && depth == 0) {
            break;
        }
    }
    return at;
}

} // namespace

QString withoutComments(const QString& source) {
    // Works on a copy and overwrites characters one for one, never removing any, so each offset
    // means the same place in source and result.
    QString text = source;
    enum class In { code, string, character, lineComment, blockComment } in = In::code;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (in) {
        case In::code:
            if (c == u'"')
                in = In::string;
            else if (c == u'\'')
                in = In::character;
            else if (c == u'/' && next == u'/')
                in = In::lineComment;
            else if (c == u'/' && next == u'*')
                in = In::blockComment;
            // Blanks the opening slash only; the second character of the marker is blanked by the
            // comment's own case on the next round.
            if (in == In::lineComment || in == In::blockComment)
                text[i] = u' ';
            break;
        case In::string:
        case In::character:
            // Skips the escaped character, so an escaped quote does not end the string and a pair
            // of slashes later in it is not read as a comment.
            if (c == u'\\')
                ++i;
            else if (c == (in == In::string ? u'"' : u'\''))
                in = In::code;
            break;
        case In::lineComment:
            if (c == u'\n')
                in = In::code;
            else
                text[i] = u' ';
            break;
        case In::blockComment:
            if (c == u'*' && next == u'/') {
                text[i] = text[i + 1] = u' ';
                ++i;
                in = In::code;
            } else if (c != u'\n') {
                text[i] = u' ';
            }
            break;
        }
    }
    return text;
}

QList<SymbolUse> symbolUsesIn(const QString& source, const QString& file) {
    const QString text = withoutComments(source);
    QList<SymbolUse> uses;
    for (auto it = literal.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        // A domain ("org.freedesktop…") or a shared library's file ("libmpv.so.2") is no symbol.
        if (!dottedName.match(name).hasMatch() || reverseDomain.match(name).hasMatch() ||
            sharedLibrary.match(name).hasMatch())
            continue;
        const qsizetype start = match.capturedStart();
        // Takes at most 80 characters before the literal: a start of 200 gives 120 to 199, a start
        // of 30 gives 0 to 29. givenTo is anchored at the end, so it sees just what stands
        // directly before the quote.
        const QString before = text.mid(qMax(qsizetype(0), start - 80), qMin(start, qsizetype(80)));
        // A settings key ("projects.unreadable") is no symbol.
        if (givenTo.match(before).captured(1).contains(QLatin1String("key"), Qt::CaseInsensitive))
            continue;
        uses.append({name, file, lineAt(text, start)});
    }
    // This pass does not look at what the first one found: icon("heart.fill") is listed by both.
    // Results therefore come in pass order, not in line order.
    for (auto it = call.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!takesSymbol(match.captured(1)))
            continue;
        // Starts on the opening bracket, so that at + 1 is the first argument. In notify("trash",
        // name) the first round ends on the comma and the second on the closing bracket, which
        // ends the loop.
        qsizetype at = match.capturedEnd() - 1;
        do
            at = collectFrom(text, at + 1, file, uses);
        while (at < text.size() && text.at(at) == u',');
    }
    for (auto it = holder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (holdsSymbol(match.captured(1)))
            collectFrom(text, match.capturedEnd(), file, uses);
    }
    return uses;
}

QList<SymbolUse> symbolUses(const QString& sourceFolder) {
    QList<SymbolUse> uses;
    // QDirIterator does not sort, so the order of files in the result is not fixed.
    QDirIterator files(sourceFolder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            uses.append(symbolUsesIn(QString::fromUtf8(file.readAll()), file.fileName()));
    }
    return uses;
}
