#pragma once

#include "ui/window/settings_window.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class CommandStateStore;
class GalleryModel;
class MainWindow;
class QAction;
class QKeyEvent;
class QMenu;
class TypingFocus;
struct CommandState;

// The main window's menu bar: the commands placed by name, each with the title, shortcut and
// states its definition gives. The menus are built once; each snapshot the
// store publishes sets the titles, enabled states, check marks and the Open Recent list, touching
// only what changed. Each action's object name is its command's name. A key pressed before the
// store's next snapshot (the window busy after the key before it) finds the actions already set
// from the model as it is.
class MenuBar : public QObject {
    Q_OBJECT
public:
    MenuBar(GalleryModel& model, CommandStateStore& store, MainWindow& window,
            QObject* parent = nullptr);
    ~MenuBar() override;

    // The action of that name; null for none.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    // Every action of the menus, in menu order, separators and submenus left out.
    QList<QAction*> actions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QMenu* addMenu(const QString& title, const QStringList& names);
    QAction* add(QMenu* menu, const QString& name);
    // The action of the command, held by parent and placed nowhere yet.
    QAction* make(QObject* parent, const QString& name);
    void buildVideo();
    // The Video menu's entries: the placeholders without a video, its commands with one.
    void layoutVideo(bool videoOpen);
    void refreshVideoItems();
    void run(const QString& name);
    void apply(const CommandState& state);
    // The snapshot as the menus show it: the model's, with what the focused text field has to
    // undo and redo.
    CommandState withTyping(const CommandState& state) const;
    // Ctrl+Z and the redo keys in a text field with nothing of its own to undo or redo: the
    // field would take them and do nothing, so they are left to the menu's items.
    bool leavesKeyToMenu(QKeyEvent& event) const;
    void applyTo(QAction* action, const CommandState& state);
    void setHosts();

    void buildRecents(const CommandState& state);
    void applyRecents(const CommandState& state);
    // The Edit commands that go to a focused text field, or to the model.
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteItem();
    void selectAll();
    void refreshWindowItems();
    void toggleSidebar();
    void toggleFullScreen();
    void showAbout();
    void showSettings();
    void quit();

    GalleryModel& m_model;
    CommandStateStore& m_store;
    // The store as the application-wide filter reaches it, which may outlive the window.
    QPointer<CommandStateStore> m_liveStore;
    MainWindow& m_window;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_order;
    // What the window and the application carry out for the commands that have no model call,
    // or that a focused text field takes first.
    QHash<QString, std::function<void()>> m_hosts;
    QMenu* m_recents = nullptr;
    QMenu* m_video = nullptr;
    QMenu* m_speeds = nullptr;
    std::optional<bool> m_videoLaidOut;
    QPointer<SettingsWindow> m_settings;
    // The text field the Edit menu's Undo and Redo take typing back in.
    TypingFocus* m_typing;
    QStringList m_shownRecents;
    std::optional<QString> m_shownFolder;
};
