#pragma once

#include <QString>

class GalleryModel;
class QMessageBox;
class QWidget;

// Asks before a project is closed: closing undoes the changes made in it, while its files stay
// on disk. Window-modal; deletes itself once answered.
namespace CloseProjectAlert {

// None when the model no longer lists the project.
QMessageBox* ask(GalleryModel& model, const QString& project, QWidget* window);

} // namespace CloseProjectAlert
