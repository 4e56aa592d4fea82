#pragma once

#include "model/dialogs.h"

#include <QPointer>

class QDialog;
class QWidget;

// The model's panels and alerts as dialogs of the main window: window-modal, or application-modal
// while another dialog is already up. Whichever way a dialog closes, its answer goes out at most
// once, and only for a choice or a confirmation.
class WindowDialogs : public Dialogs {
public:
    explicit WindowDialogs(QWidget* window);

    bool isShowingDialog() const override;
    void open(const OpenPanel& panel, std::function<void(const QStringList&)> chosen) override;
    void save(const SavePanel& panel, std::function<void(const QString&)> chosen) override;
    void confirm(const Confirmation& alert, std::function<void()> confirmed) override;
    void choose(const Choice& alert, std::function<void(bool second)> answered) override;

private:
    void present(QDialog* dialog) const;

    QPointer<QWidget> m_window;
};
