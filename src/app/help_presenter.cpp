/*
 * Keeps one help sheet in step with the model's help flag. A model change triggers the coalescer,
 * whose refresh() reads the flag afresh and opens, closes or leaves the sheet, and the sheet's
 * finish clears the flag again.
 */
#include "app/help_presenter.h"

#include "model/gallery_model.h"
#include "model/view_state.h"
#include "platform/coalescer.h"
#include "ui/commands/command_state_store.h"
#include "ui/commands/shortcut_list.h"
#include "ui/common/alert.h"

HelpPresenter::HelpPresenter(GalleryModel& model, CommandStateStore& commands, QWidget* window,
                             QObject* parent)
    : QObject(parent), m_model(model), m_commands(commands), m_window(window),
      m_refresh(new Coalescer([this] { refresh(); }, this)) {
    connect(&model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
}

void HelpPresenter::refresh() {
    if (!m_model.view().showingHelp()) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    if (m_sheet)
        return;
    // Built when shown, so the keys are those the commands have now.
    m_sheet = new HelpSheet(ShortcutList::rows(m_commands.current()), m_window);
    // Closing deletes the sheet, which sets the QPointer back to null, and a null m_sheet is what
    // lets a later refresh() build a new one.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &QDialog::finished, this, [this] { m_model.view().setShowingHelp(false); });
    Alert::present(*m_sheet);
}
