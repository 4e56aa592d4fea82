#include "ui/commands/shortcut_list.h"

#include "ui/commands/command_state.h"
#include "ui/commands/commands.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ShortcutList {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ShortcutList", text);
}

// The command's name that no state changes: its first title without the counts filled into it
// and without the ellipsis of a command that asks first.
QString plainTitle(const Command& command) {
    static const QRegularExpression count(QStringLiteral(R"(\s*\([^)]*%\d[^)]*\))"));
    return command.title().remove(count).remove(QLatin1Char('&')).remove(QStringLiteral("…"));
}

class Builder {
public:
    explicit Builder(const CommandState& state) : m_state(state) {}

    Builder& heading(const QString& title) {
        m_rows.append({title, QString()});
        return *this;
    }
    // The keys of a row in order, alternatives separated by two spaces: "a:name" stands for the
    // shortcuts of the command of that name, "d:name" for every key it is defined with, whatever
    // the state, anything else for itself.
    Builder& row(const QStringList& parts, const QString& description) {
        QStringList keys;
        for (const QString& part : parts)
            keys.append(part.startsWith(QLatin1String("a:"))   ? actionKeys(part.mid(2))
                        : part.startsWith(QLatin1String("d:")) ? definedKeys(part.mid(2))
                                                               : part);
        keys.removeAll(QString());
        m_rows.append({keys.join(QStringLiteral("  ")), description});
        return *this;
    }
    // Every command's shortcut that no row shows yet, under its plain title.
    void rest() {
        QSet<QString> shown;
        for (const ShortcutRow& row : std::as_const(m_rows)) {
            const QStringList keys = row.keys.split(QStringLiteral("  "));
            shown.unite(QSet<QString>(keys.begin(), keys.end()));
        }
        bool headed = false;
        for (const Command& command : Commands::all()) {
            const QStringList keys = Commands::keyTexts(command, m_state);
            if (std::all_of(keys.begin(), keys.end(),
                            [&](const QString& k) { return shown.contains(k); }))
                continue;
            if (!headed)
                heading(tr("Menu Commands"));
            headed = true;
            m_rows.append({keys.join(QStringLiteral("  ")), plainTitle(command)});
        }
    }
    QList<ShortcutRow> rows() const { return m_rows; }

private:
    QString actionKeys(const QString& name) const {
        return Commands::keyTexts(Commands::get(name), m_state).join(QStringLiteral("  "));
    }
    static QString definedKeys(const QString& name) {
        QStringList texts;
        for (const QKeySequence& keys : Commands::get(name).keys)
            texts.append(Commands::keyText(keys));
        return texts.join(QStringLiteral("  "));
    }

    const CommandState& m_state;
    QList<ShortcutRow> m_rows;
};

QString key(int key) {
    return Commands::keyText(QKeySequence(key));
}

// A command's keys as defined, also in a state that doesn't offer them yet (a video's commands
// before a video is open).
QString definedKeys(const QString& name) {
    QStringList texts;
    for (const QKeySequence& keys : Commands::get(name).keys)
        texts.append(Commands::keyText(keys));
    return texts.join(QStringLiteral("  "));
}

} // namespace

QList<ShortcutRow> rows(const CommandState& state) {
    const QString left = key(Qt::Key_Left);
    const QString right = key(Qt::Key_Right);
    const QString space = key(Qt::Key_Space);
    const QString escape = key(Qt::Key_Escape);
    const QString enter = key(Qt::Key_Return);
    const QString undo = key(QKeyCombination(Qt::ControlModifier, Qt::Key_Z).toCombined());
    Builder table(state);
    table.heading(tr("Photos"))
        .row({left, right}, tr("Previous / next photo"))
        .row({"a:like"}, tr("Like or unlike"))
        .row({space}, tr("Like and go to next"));
    table.heading(tr("In a Video"))
        .row({space}, tr("Play / pause"))
        .row({left, right}, tr("Before playing: previous / next item. After: skip back / forward"))
        .row({left + " " + left + " · " + right + " " + right},
             tr("Pressed twice quickly: previous / next item"))
        .row({key(QKeyCombination(Qt::AltModifier, Qt::Key_Left).toCombined()),
              key(QKeyCombination(Qt::AltModifier, Qt::Key_Right).toCombined())},
             tr("Always skip back / forward"))
        .row({tr("Click")}, tr("Play / pause"))
        .row({QStringLiteral("⟲  ⟳")}, tr("On the video’s sides: skip back / forward"))
        .row({definedKeys(QStringLiteral("splitAtPlayhead"))},
             tr("Split at the playhead, or the selected sound clip, and open the timeline"))
        .row({enter, key(QKeyCombination(Qt::ControlModifier, Qt::Key_E).toCombined())},
             tr("Open or close editing"))
        .row({key(Qt::Key_Comma), key(Qt::Key_Period)}, tr("Slower / faster"))
        .row({"a:undo"}, tr("Undo the last edit"))
        .row({escape}, tr("Deselect, then close editing"))
        .row({key(Qt::Key_M)}, tr("Mute / unmute"));
    table.heading(tr("Selecting"))
        .row({tr("Ctrl+click")}, tr("Add to or remove from the selection"))
        .row({tr("Shift+click")}, tr("Select everything up to here"))
        .row({"a:selectAll", escape}, tr("Select all / keep only the current item"))
        .row({"a:viewSingle", "a:viewGrid"}, tr("One item / grid"))
        .row({key(Qt::Key_Up), key(Qt::Key_Down), enter}, tr("In the grid: move a row / open"));
    table.heading(tr("General"))
        .row({"a:filter"}, tr("Only liked / all"))
        .row({"a:undo", "a:redo"}, tr("Undo / redo"))
        // The keys alone, briefly; the commands' own keys follow under Menu Commands.
        .row({key(Qt::Key_Plus), key(Qt::Key_Equal), key(Qt::Key_Minus), key(Qt::Key_0)},
             tr("Zoom in / out / to fit"))
        .row({"a:inspector"}, tr("Show info"))
        .row({"a:open"}, tr("Open a photo or folder"))
        // Delete has two meanings, told apart by whether the editor has something selected.
        .row({"d:trash"}, tr("Move to Trash (%1 puts it back)").arg(undo))
        .row({"d:delete"}, tr("In the editor: delete the selected segment or sound clip"))
        .row({"a:newFolder"}, tr("New folder for likes"))
        .row({"a:back", "a:forward"}, tr("Previous / next folder"))
        .row({"a:enclosingFolder"}, tr("Enclosing folder"))
        .row({"a:fullScreen"}, tr("Full screen"));
    table.rest();
    return table.rows();
}

} // namespace ShortcutList
