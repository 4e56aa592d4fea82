#pragma once

#include <QDialog>

class GalleryModel;
class QLineEdit;

// Asks for the name of a new folder inside a folder of the sidebar's trees. Create closes the
// alert and has the model make the folder, which says itself why a name is refused; Cancel and
// every other way of closing make nothing.
class NewFolderAlert final : public QDialog {
    Q_OBJECT

public:
    NewFolderAlert(GalleryModel& model, QString parentFolder, QWidget* window);

    // Shows a new alert, window-modal, that deletes itself once closed.
    static NewFolderAlert* ask(GalleryModel& model, const QString& parentFolder, QWidget* window);

signals:
    // The folder was made.
    void created(const QString& parentFolder, const QString& folder);

private:
    void create();

    GalleryModel& m_model;
    QString m_parent;
    QLineEdit* m_name;
};
