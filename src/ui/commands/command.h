#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class GalleryModel;
struct CommandState;

// One command of the application, defined once: every surface that offers it (menu bar, toolbar,
// context menus, key table, help) places it by name and takes its titles, symbol, keys and states
// from here.
struct Command {
    template <class T> using Read = std::function<T(const CommandState&)>;

    // Stable name: the menu action's object name, the toolbar button's, the help's reference.
    QString name;
    // The title first, then its alternate titles ("Unlike", "Show Sidebar"); titleIn picks one
    // for a state and fills in counts.
    QStringList titles;
    Read<QString> titleIn;
    // A toolbar button's own shorter title, where it has one (empty: the title).
    QStringList labels;
    Read<QString> labelIn;
    // What the toolbar's tip says (empty: the label), or its form for a state; the keys named
    // after it are tipKeys' ("name" or "name:index" of a command, its first key when no index).
    QString tip;
    Read<QString> tipIn;
    QStringList tipKeys;
    // The symbol names (platform/symbols): the symbol first, then its alternates ("heart.fill"
    // while liked); symbolIn picks one for a state.
    QStringList symbols;
    Read<QString> symbolIn;
    // The shortcuts from the Linux key map, and their form for a state (a key some states give
    // to another command).
    QList<QKeySequence> keys;
    Read<QList<QKeySequence>> keysIn;
    // Enabled while; always when empty.
    Read<bool> enabled;
    // Checkable when set: checked while.
    Read<bool> checked;
    // What it does to the model; empty for a command the window or the application carries out.
    std::function<void(GalleryModel&)> run;

    QString titleFor(const CommandState& state) const { return titleIn ? titleIn(state) : title(); }
    QString labelFor(const CommandState& state) const;
    QString symbolFor(const CommandState& state) const {
        return symbolIn ? symbolIn(state) : symbol();
    }
    QList<QKeySequence> keysFor(const CommandState& state) const {
        return keysIn ? keysIn(state) : keys;
    }
    bool enabledFor(const CommandState& state) const { return !enabled || enabled(state); }
    bool isCheckable() const { return bool(checked); }
    bool checkedFor(const CommandState& state) const { return checked && checked(state); }
    QString title() const { return titles.value(0); }
    QString symbol() const { return symbols.value(0); }
};
