/*
 * Looks the project up, builds a message box that names it, and ties closing the project to the
 * destructive button alone. The box is presented and returned without waiting for an answer.
 */
#include "ui/sidebar/close_project_alert.h"

#include "model/gallery_model.h"
#include "model/projects.h"
#include "ui/common/alert.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

QMessageBox* CloseProjectAlert::ask(GalleryModel& model, const QString& project, QWidget* window) {
    const QList<EditProject>& projects = model.projects().projects();
    const auto found = std::find_if(projects.begin(), projects.end(),
                                    [&](const EditProject& p) { return p.video == project; });
    if (found == projects.end())
        return nullptr;
    // A free function has no tr() of its own, so the translation context is named here.
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("CloseProjectAlert", text);
    };
    const QString question = tr("Close \u201c%1\u201d?").arg(found->title());
    auto* alert =
        new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::NoButton, window);
    alert->setInformativeText(tr("The changes you made in this project will be undone. Your "
                                 "videos and other files stay on disk as they are."));
    QPushButton* close = alert->addButton(tr("Close Project"), QMessageBox::DestructiveRole);
    alert->addButton(QMessageBox::Cancel);
    // Return then leaves the project open; closing it takes a deliberate choice.
    alert->setDefaultButton(QMessageBox::Cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The box outlives this call, so the project is captured by copy. The model is captured by
    // reference and must outlive the box.
    QObject::connect(close, &QPushButton::clicked, alert,
                     [&model, project] { model.projects().closeProject(project); });
    Alert::present(*alert);
    return alert;
}
