/*
 * Builds the dialog that asks for a folder name and hands the answer to the model. ask() creates
 * and presents it; the Create button leads to create(), which closes the dialog, calls
 * createFolder() and emits created() only if a folder comes back.
 */
#include "ui/sidebar/new_folder_alert.h"

#include "core/display_names.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "ui/common/alert.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The model is held by reference and must outlive the dialog.
NewFolderAlert::NewFolderAlert(GalleryModel& model, QString parentFolder, QWidget* window)
    : QDialog(window), m_model(model), m_parent(std::move(parentFolder)),
      m_name(new QLineEdit(tr("New Folder"), this)) {
    setObjectName(QStringLiteral("newFolderAlert"));
    setWindowTitle(tr("New Folder"));
    auto* heading = new QLabel(tr("New Folder"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* message = new QLabel(tr("Inside \u201c%1\u201d").arg(DisplayNames::name(m_parent)), this);
    // Without this, a folder name containing markup could be rendered as rich text.
    message->setTextFormat(Qt::PlainText);
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));
    // Typing replaces the suggested name at once.
    m_name->selectAll();
    auto* buttons = new QDialogButtonBox(this);
    // As the default button, Create also answers the Return key in the name field.
    buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewFolderAlert::create);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(message);
    layout->addWidget(m_name);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

NewFolderAlert* NewFolderAlert::ask(GalleryModel& model, const QString& parentFolder,
                                    QWidget* window) {
    auto* alert = new NewFolderAlert(model, parentFolder, window);
    // The returned pointer is good only until the alert closes.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    Alert::present(*alert);
    return alert;
}

// The alert is gone before the model answers, so a refusal's message is not shown behind it.
void NewFolderAlert::create() {
    // Closing deletes the dialog later, from the event loop, so m_name and m_parent can still be
    // read below.
    accept();
    if (const std::optional<QString> folder =
            m_model.files().createFolder(m_name->text(), m_parent))
        emit created(m_parent, *folder);
}
