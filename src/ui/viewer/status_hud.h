#pragma once

#include "model/toast.h"

#include <QWidget>

class GalleryModel;
class QPushButton;

// The current status message: its symbol and one line of text cut in the middle, and for a
// message with an action a divider and the action's button. At most 520 points wide.
class StatusHud : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 520;

    StatusHud(GalleryModel& model, Toast toast, QWidget* parent = nullptr);

    const Toast& toast() const { return m_toast; }
    // The action's button; none for a message without an action.
    QPushButton* actionButton() const { return m_button; }

    static QString actionTitle(Toast::Action::Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addAction(class QHBoxLayout* row);
    void runAction();

    GalleryModel& m_model;
    Toast m_toast;
    QPushButton* m_button = nullptr;
};
