#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

// A centred symbol, title and description with a row of buttons under them: what a pane shows
// when it has nothing to show.
class EmptyState : public QWidget {
public:
    EmptyState(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    void setDescription(const QString& text);
    QString description() const;
    QString title() const;
    // Removes every button.
    void clearButtons();
    QPushButton* addButton(const QString& title, std::function<void()> action,
                           bool prominent = false);
    QList<QPushButton*> buttons() const;

private:
    QLabel* m_title;
    QLabel* m_description;
    QWidget* m_buttonRow;
    QHBoxLayout* m_buttons;
};
