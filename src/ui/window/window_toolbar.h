#pragma once

#include <QToolBar>

class GalleryModel;
class QButtonGroup;
class QToolButton;
class QVariantAnimation;
class ShortcutsPopover;

// The main window's toolbar: sidebar toggle and folder history, view picker, zoom, the shortcuts
// popover, and like, trash, share and info for the current item. refresh() reads every label,
// symbol and enabled state from the model; the buttons call the model's operations.
class WindowToolbar : public QToolBar {
    Q_OBJECT
public:
    WindowToolbar(GalleryModel& model, QWidget* parent);

    void refresh();

    QToolButton* button(const QString& name) const;
    ShortcutsPopover* shortcutsPopover() const { return m_shortcuts; }

signals:
    void sidebarToggled();

private:
    QToolButton* addButton(const QString& name, const QString& symbol, const QString& text);
    void addNavigation();
    void addViewPicker();
    void addZoom();
    void addItemActions();
    void toggleShortcuts();

    void refreshHistory();
    void refreshLike();
    void refreshTrash();
    void refreshShare();
    void keepLikeSizeWhileBouncing();
    void bounceLike();

    GalleryModel& m_model;
    QButtonGroup* m_viewPicker = nullptr;
    ShortcutsPopover* m_shortcuts;
    QVariantAnimation* m_bounce;
    QSize m_iconSize;
    int m_shownPulse;
};
