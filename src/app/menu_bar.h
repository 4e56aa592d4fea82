#pragma once

#include "app/menu_state.h"
#include "ui/window/settings_window.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class GalleryModel;
class MainWindow;
class MenuStateStore;
class QAction;
class QMenu;

// The main window's menu bar: every command of the photo half with its shortcut. The menus are
// built once; each snapshot the store publishes sets the titles, enabled states, check marks and
// the Open Recent list, touching only what changed. Actions call the model's operations; each
// action's object name identifies it (tests and the help's shortcut table use it).
class MenuBar : public QObject {
    Q_OBJECT
public:
    MenuBar(GalleryModel& model, MenuStateStore& store, MainWindow& window,
            QObject* parent = nullptr);
    ~MenuBar() override;

    // The action of that name; null for none.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    // Every action of the menus, in menu order, separators and submenus left out.
    QList<QAction*> actions() const;

private:
    // Ctrl and the key, with more modifiers when given.
    static QKeySequence ctrl(Qt::Key key, Qt::KeyboardModifiers more = Qt::NoModifier) {
        return QKeySequence(QKeyCombination(Qt::ControlModifier | more, key));
    }
    QAction* add(QMenu* menu, const QString& name, const QString& title,
                 const QList<QKeySequence>& keys, std::function<void()> run);
    void apply(const MenuState& state);
    void set(const QString& name, const QString& title, bool enabled);
    void set(const QString& name, bool enabled);
    void setKeys(const QString& name, const QList<QKeySequence>& keys);

    void buildFile();
    void buildRecents(const MenuState& state);
    void applyFile(const MenuState& state);
    void buildEdit();
    void applyEdit(const MenuState& state);
    // The Edit commands that go to a focused text field, or to the model.
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteItem();
    void selectAll();
    void buildView();
    void applyView(const MenuState& state);
    void refreshWindowItems();
    void toggleSidebar();
    void toggleFullScreen();
    void buildGo();
    void applyGo(const MenuState& state);
    void buildPhoto();
    void applyPhoto(const MenuState& state);
    void buildVideo();
    void buildHelp();
    void showAbout();
    void showSettings();
    void quit();

    GalleryModel& m_model;
    MainWindow& m_window;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_order;
    QMenu* m_recents = nullptr;
    // Its placeholders give way to the open video's items.
    QMenu* m_video = nullptr;
    QPointer<SettingsWindow> m_settings;
    // The snapshot the menus show now.
    MenuState m_shown;
};
