#pragma once

#include <QObject>

class QWidget;

// Gives the keyboard back to the window a dialog belongs to once the dialog closes. A window
// manager does that; without one, the keyboard's focus falls to the screen's root, and the keys
// reach no window of the program until a click. An application-wide filter of hide events; it
// steps in only when no other window of the program has taken the keyboard by then.
class FocusReturn : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void giveBack(QWidget* owner);
};
