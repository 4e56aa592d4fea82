#pragma once

#include <QFrame>

class QScrollArea;

// The keyboard-shortcuts popover of the toolbar: a popup under its button with a scrolling
// area of fixed size. Clicking outside closes it; the click that closes it is not passed on, so
// pressing the button again closes it rather than opening it anew.
class ShortcutsPopover : public QFrame {
    Q_OBJECT
public:
    explicit ShortcutsPopover(QWidget* parent);

    // The padded page inside the scrolling area; the shortcut table goes into its layout.
    QWidget* content() const;
    // Opens below the anchor, centred on it.
    void popUp(const QWidget& anchor);

private:
    QScrollArea* m_scrollArea;
};
