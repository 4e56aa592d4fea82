#include "ui/window/window_alerts.h"

#include "model/files.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "ui/common/alert.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("WindowAlerts", text);
}

// The run between two places where a line may break, longer than this many characters, may also
// break between any two of its characters.
constexpr qsizetype longestUnbrokenRun = 24;

QString breakingAnywhere(const QString& run) {
    QString result;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        if (start > 0)
            result += QChar(0x200b); // zero width space: a place to break, nothing to see
        result += run.mid(start, end - start);
        start = end;
    }
    return result;
}

// A long file name has nowhere to break a line, and the alert would grow as wide as the screen
// lets it, past its window's edges: such names wrap like any other text.
QString wrappable(const QString& text) {
    QString result;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = lines.toNextBoundary(); end > 0; end = lines.toNextBoundary()) {
        const QString run = text.mid(start, end - start);
        result += run.size() > longestUnbrokenRun ? breakingAnywhere(run) : run;
        start = end;
    }
    return result;
}

QString groupMessage(qsizetype count) {
    return tr("%1 items will be copied into a new folder next to them, with their likes and "
              "clips. The originals stay where they are. %2 removes the copies.")
        .arg(count)
        .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
}

} // namespace

WindowAlerts::WindowAlerts(GalleryModel& model, QWidget& window)
    : QObject(&window), m_model(model) {
    buildErrorAlert(window);
    buildGroupAlert(window);
}

void WindowAlerts::buildErrorAlert(QWidget& window) {
    const QString title = tr("Couldn’t Complete the Action");
    m_error = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, &window);
    m_error->setObjectName(QStringLiteral("errorAlert"));
    connect(m_error, &QDialog::finished, this, [this] {
        if (m_model.view().errorMessage())
            m_model.view().setErrorMessage(std::nullopt);
    });
}

void WindowAlerts::buildGroupAlert(QWidget& window) {
    m_group = new QDialog(&window);
    m_group->setObjectName(QStringLiteral("groupAlert"));
    m_group->setWindowTitle(tr("New Folder with Selection"));
    auto* heading = new QLabel(tr("New Folder with Selection"), m_group);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_groupMessage = new QLabel(m_group);
    m_groupMessage->setWordWrap(true);
    m_groupName = new QLineEdit(m_group);
    auto* form = new QFormLayout;
    form->addRow(tr("Name"), m_groupName);
    auto* buttons = new QDialogButtonBox(m_group);
    QPushButton* create = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    create->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, m_group, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, m_group, &QDialog::reject);
    auto* layout = new QVBoxLayout(m_group);
    layout->addWidget(heading);
    layout->addWidget(m_groupMessage);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_group->setMinimumWidth(380);
    connect(m_group, &QDialog::finished, this, &WindowAlerts::groupAlertEnded);
}

void WindowAlerts::refresh() {
    refreshError();
    refreshGroup();
}

void WindowAlerts::refreshError() {
    const std::optional<QString>& message = m_model.view().errorMessage();
    if (!message) {
        if (m_error->isVisible())
            m_error->close();
        return;
    }
    m_error->setInformativeText(wrappable(*message));
    if (!m_error->isVisible())
        Alert::present(*m_error);
}

void WindowAlerts::refreshGroup() {
    const std::optional<QStringList>& prompt = m_model.files().groupPrompt();
    // Each new prompt starts from the default name, whatever was typed the last time.
    if (prompt && prompt != m_shownPrompt)
        m_groupName->setText(tr("New Folder With Items"));
    m_shownPrompt = prompt;
    if (!prompt) {
        if (m_group->isVisible())
            m_group->close();
        return;
    }
    m_groupMessage->setText(groupMessage(prompt->size()));
    if (!m_group->isVisible()) {
        Alert::present(*m_group);
        m_groupName->selectAll();
        m_groupName->setFocus();
    }
}

// Create passes the name as typed (the model checks it and says why it refuses); the prompt is
// read before it is cleared.
void WindowAlerts::groupAlertEnded(int result) {
    m_shownPrompt.reset();
    const std::optional<QStringList> prompt = m_model.files().groupPrompt();
    if (result == QDialog::Accepted && prompt && !prompt->isEmpty())
        m_model.files().groupIntoNewFolder(m_groupName->text(), *prompt);
    if (prompt)
        m_model.files().setGroupPrompt(std::nullopt);
}
