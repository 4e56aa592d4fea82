#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QWidget;

// The text field that has the keyboard, and whether it has typing of its own to undo and to redo.
// It is followed through the menus: the menu bar and an open menu take the focus while the user
// picks an entry, and give it back to the field when they close. Main thread.
class TypingFocus : public QObject {
    Q_OBJECT
public:
    explicit TypingFocus(QObject* parent = nullptr);

    bool canUndo() const;
    bool canRedo() const;
    // Takes back, or does again, the field's last typing.
    void undo();
    void redo();

signals:
    // canUndo or canRedo changed.
    void changed();

private:
    void follow(QWidget* focus);
    void refresh();

    QPointer<QWidget> m_field;
    QMetaObject::Connection m_watch;
    bool m_couldUndo = false;
    bool m_couldRedo = false;
};
