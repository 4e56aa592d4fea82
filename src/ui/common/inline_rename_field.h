#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <optional>

// A one-line field that renames a name where it is shown. It reports exactly one result: the
// typed text on Return or when the focus moves to another control of its window, none on Escape;
// then it hands the focus back. Its own context menu and other windows leave it open. It does not
// judge the name: the model does.
class InlineRenameField : public QLineEdit {
    Q_OBJECT
public:
    using Finish = std::function<void(const std::optional<QString>&)>;

    InlineRenameField(const QString& name, Finish finish, QWidget* parent = nullptr);

    // Owners redraw with the newest action; the typed text stays.
    void setFinish(Finish finish) { m_finish = std::move(finish); }
    bool isDone() const { return m_done; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void takeFocus();
    void finishWith(const std::optional<QString>& name);
    void restoreFocus();

    Finish m_finish;
    bool m_done = false;
    QPointer<QWidget> m_previous;
    QPointer<QWidget> m_window;
};
