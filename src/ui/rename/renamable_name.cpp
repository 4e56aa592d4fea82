/*
 * Switches one row between a label and a rename field, of which exactly one is in use. The switch
 * is made by calling setRenaming directly, or by follow, which keeps it in step with a RenameState
 * through a Coalescer.
 */
#include "ui/rename/renamable_name.h"

#include "core/display_names.h"
#include "model/rename_state.h"
#include "platform/coalescer.h"
#include "platform/paths.h"
#include "ui/common/elided_label.h"

#include <QHBoxLayout>

namespace {

constexpr int fieldHeight = 20;

// The same file may appear in several sidebar rows, so the URL alone does not decide: the row has
// to match too. Without a row, only a rename outside the sidebar matches.
bool names(const RenameState& state, const QString& url, const std::optional<QString>& row) {
    if (state.url() != url || state.inSidebar() != row.has_value())
        return false;
    return !row || state.row() == row;
}

} // namespace

// The label's title is taken from m_url, which is declared before m_label and so already filled;
// the url parameter has been moved from by then.
RenamableName::RenamableName(QString url, InlineRenameField::Finish finish, Look look,
                             QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_finish(std::move(finish)),
      m_label(new ElidedLabel(look.title.value_or(DisplayNames::name(m_url)), this)) {
    QFont font = m_label->font();
    font.setWeight(look.bold ? QFont::DemiBold : QFont::Normal);
    m_label->setFont(font);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

void RenamableName::setRenaming(bool renaming) {
    if (renaming == isRenaming())
        return;
    if (!renaming) {
        // A field that has not reported yet commits what it holds as it loses the focus.
        InlineRenameField* field = std::exchange(m_field, nullptr);
        // Hiding can make the field report, and m_field is already null by then, so a nested
        // setRenaming(false) returns at once. Deletion waits for the event loop because the call
        // may come from the field itself.
        field->hide();
        field->deleteLater();
        m_label->show();
        return;
    }
    // The field reports through the newest action, whichever the row holds by then.
    m_field = new InlineRenameField(
        paths::lastComponent(m_url),
        [this](const std::optional<QString>& name) {
            if (m_finish)
                m_finish(name);
        },
        this);
    m_field->setFixedHeight(fieldHeight);
    m_label->hide();
    layout()->addWidget(m_field);
    m_field->show();
}

void RenamableName::setFinish(InlineRenameField::Finish finish) {
    m_finish = std::move(finish);
}

// May be called again when the row changes. The signal is connected on the first call only, and
// the state is kept by pointer, so it must outlive this widget's use of it.
void RenamableName::follow(const RenameState& state, std::optional<QString> row) {
    m_state = &state;
    m_row = std::move(row);
    if (!m_refresh) {
        m_refresh = new Coalescer([this] { refresh(); }, this);
        connect(&state, &RenameState::willChange, m_refresh, &Coalescer::trigger);
    }
    refresh();
}

void RenamableName::refresh() {
    setRenaming(names(*m_state, m_url, m_row));
}
