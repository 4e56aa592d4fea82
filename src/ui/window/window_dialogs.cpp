/*
 * Turns each request of the model into a dialog on the heap, shows it through present and hands
 * the answer to the caller's callback from one of the dialog's signals. Each dialog deletes itself
 * on close and is the context of its own connection, so the callback goes with it. A cancelled
 * file panel or confirmation calls nothing, while choose answers on every finish. The two file
 * panels share fileDialog for their common setup.
 */
#include "ui/window/window_dialogs.h"

#include "core/gallery_scanner.h"
#include "ui/common/alert.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

// A QSet has no fixed order, so the list is sorted to read the same every time: png and gif give
// "*.gif *.png".
QString patterns(const QSet<QString>& extensions) {
    QStringList list;
    for (const QString& ext : extensions)
        list.append(QStringLiteral("*.") + ext);
    std::sort(list.begin(), list.end());
    return list.join(QLatin1Char(' '));
}

// The kinds asked for share one filter, each sorted within itself: photos of gif and png with
// audio of mp3 give "Media (*.gif *.png *.mp3)". The second filter lets the user reach files with
// other extensions.
QStringList nameFilters(const Dialogs::OpenPanel& panel) {
    QStringList parts;
    if (panel.photos)
        parts.append(patterns(GalleryScanner::extensions()));
    if (panel.videos)
        parts.append(patterns(GalleryScanner::videoExtensions()));
    if (panel.audio)
        parts.append(patterns(GalleryScanner::audioExtensions()));
    return {QObject::tr("Media (%1)").arg(parts.join(QLatin1Char(' '))),
            QObject::tr("All Files (*)")};
}

// Qt's own dialog, so that it can be window-modal and carry the panel's message.
QFileDialog* fileDialog(QWidget* parent, const QString& message, const QString& startFolder) {
    auto* dialog = new QFileDialog(parent);
    // Set before anything else, as the choice of dialog decides whether there are widgets and a
    // layout to work with below.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!startFolder.isEmpty())
        dialog->setDirectory(startFolder);
    if (!message.isEmpty()) {
        auto* label = new QLabel(message, dialog);
        label->setWordWrap(true);
        // Qt's own dialog is laid out in a grid; the message gets a new last row across all its
        // columns.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return dialog;
}

void setFileMode(QFileDialog& dialog, const Dialogs::OpenPanel& panel) {
    // Choosing folders ignores the multiple flag and needs no name filters, so this branch ends
    // early.
    if (!panel.chooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        return;
    }
    dialog.setFileMode(panel.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(panel));
}

// Shown, the detail view's columns, Size and Date included, are seen whole: the window grows by
// what they lack. Their widths follow the font, which only the shown dialog has settled.
void showColumnsWhole(QFileDialog& dialog) {
    // The detail view is found by the object name Qt gives it. When the dialog shows its plain
    // list instead, there are no columns to fit and the size stays.
    const QTreeView* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details || !details->isVisible())
        return;
    // Columns of 620 with a scroll bar of 16 in a viewport of 500 lack 136 pixels, so the dialog
    // grows by 136. Zero or less means they already fit, and the dialog is never narrowed.
    const int lacking = details->header()->length() +
                        details->verticalScrollBar()->sizeHint().width() -
                        details->viewport()->width();
    if (lacking > 0)
        dialog.resize(dialog.width() + lacking, dialog.height());
}

} // namespace

WindowDialogs::WindowDialogs(QWidget* window) : m_window(window) {}

// Asks the whole application, so a modal dialog opened elsewhere counts too.
bool WindowDialogs::isShowingDialog() const {
    return QApplication::activeModalWidget() != nullptr;
}

void WindowDialogs::present(QDialog* dialog) const {
    // The pointer becomes null when the window is destroyed, hence the check.
    if (m_window)
        m_window->raise();
    Alert::present(*dialog);
}

void WindowDialogs::open(const OpenPanel& panel, std::function<void(const QStringList&)> chosen) {
    QFileDialog* dialog = fileDialog(m_window, panel.message, panel.startFolder);
    setFileMode(*dialog, panel);
    if (!panel.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    // Set either way from the flag: a read-only dialog has its New Folder button disabled.
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateFolders);
    // filesSelected is emitted only when the dialog is accepted, so cancelling leaves the callback
    // uncalled.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [chosen = std::move(chosen)](const QStringList& files) {
                         if (!files.isEmpty())
                             chosen(files);
                     });
    present(dialog);
    // Must follow present: a detail view that is not yet visible is skipped.
    showColumnsWhole(*dialog);
}

void WindowDialogs::save(const SavePanel& panel, std::function<void(const QString&)> chosen) {
    QFileDialog* dialog = fileDialog(m_window, panel.message, panel.startFolder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The model refuses a name that is taken and says why; the dialog must not offer to replace.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setWindowTitle(panel.title);
    if (!panel.nameLabel.isEmpty())
        dialog->setLabelText(QFileDialog::FileName, panel.nameLabel);
    if (!panel.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    // Fills in the suggested name, which the user can edit; the start folder was set when the
    // dialog was made.
    dialog->selectFile(panel.name);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& file) {
                         if (!file.isEmpty())
                             chosen(file);
                     });
    present(dialog);
}

void WindowDialogs::confirm(const Confirmation& alert, std::function<void()> confirmed) {
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), alert.message,
                                QMessageBox::NoButton, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(alert.informativeText);
    QPushButton* cancel = box->addButton(alert.cancelTitle, QMessageBox::RejectRole);
    QPushButton* confirm =
        box->addButton(alert.confirmTitle,
                       alert.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    // Both Return and Escape lead to cancel, so confirming takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [confirm, confirmed = std::move(confirmed)](QAbstractButton* clicked) {
                         // Compared by button, not by role, because the confirming button's role
                         // depends on whether the action is destructive.
                         if (clicked == confirm)
                             confirmed();
                     });
    present(box);
}

void WindowDialogs::choose(const Choice& alert, std::function<void(bool second)> answered) {
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), alert.message,
                                QMessageBox::NoButton, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(alert.informativeText);
    QPushButton* first = box->addButton(alert.firstTitle, QMessageBox::RejectRole);
    QPushButton* second = box->addButton(alert.secondTitle, QMessageBox::AcceptRole);
    box->setDefaultButton(first);
    box->setEscapeButton(first);
    // Once however it closes: the window's close button clicks no button.
    QObject::connect(box, &QDialog::finished, box, [box, second, answered = std::move(answered)] {
        // Whatever is not a click on the second button counts as the first: Escape or the window's
        // close button answers false.
        answered(box->clickedButton() == second);
    });
    present(box);
}
