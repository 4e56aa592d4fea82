#pragma once

#include <QStringList>
#include <QToolBar>

class GalleryModel;
class QButtonGroup;
class QToolButton;
class QVariantAnimation;
class ShortcutsPopover;
struct CommandState;

// The main window's toolbar: sidebar toggle and folder history, view picker, zoom, the shortcuts
// popover, and like, trash, share and info for the current item. Each button is a command placed
// by name: refresh() sets its label, symbol, tip and enabled state from the command's definition
// in the state given; a click runs the command.
class WindowToolbar : public QToolBar {
    Q_OBJECT
public:
    WindowToolbar(GalleryModel& model, QWidget* parent);

    void refresh(const CommandState& state);

    QToolButton* button(const QString& name) const;
    // The names of the commands the toolbar shows, in its order.
    const QStringList& commands() const { return m_commands; }
    ShortcutsPopover* shortcutsPopover() const { return m_shortcuts; }

signals:
    void sidebarToggled();

private:
    QToolButton* addCommand(const QString& name);
    void addNavigation();
    void addViewPicker();
    void addZoom();
    void addItemActions();
    void toggleShortcuts();

    void refreshCommand(QToolButton& button, const CommandState& state);
    void refreshHistory(const CommandState& state);
    void keepLikeSizeWhileBouncing();
    void bounceLike();

    GalleryModel& m_model;
    QStringList m_commands;
    QButtonGroup* m_viewPicker = nullptr;
    ShortcutsPopover* m_shortcuts;
    QVariantAnimation* m_bounce;
    QSize m_iconSize;
    int m_shownPulse;
};
