#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class GalleryModel;
class QDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QWidget;

// The window's two alerts, each shown exactly while its model field is set: the error alert
// "Couldn’t Complete the Action" for errorMessage, and "New Folder with Selection" for
// groupPrompt. Every way of closing one (a button, Escape, the window manager) clears its field.
class WindowAlerts : public QObject {
    Q_OBJECT
public:
    WindowAlerts(GalleryModel& model, QWidget& window);

    // Opens, updates or closes the alerts as the model's fields say.
    void refresh();

    QMessageBox& errorAlert() const { return *m_error; }
    QDialog& groupAlert() const { return *m_group; }
    QLineEdit& groupName() const { return *m_groupName; }

private:
    void buildErrorAlert(QWidget& window);
    void buildGroupAlert(QWidget& window);
    void refreshError();
    void refreshGroup();
    void groupAlertEnded(int result);

    GalleryModel& m_model;
    QMessageBox* m_error = nullptr;
    QDialog* m_group = nullptr;
    QLabel* m_groupMessage = nullptr;
    QLineEdit* m_groupName = nullptr;
    std::optional<QStringList> m_shownPrompt;
};
