#include "app/help_presenter.h"

#include "app/shortcut_list.h"
#include "model/gallery_model.h"
#include "platform/coalescer.h"

HelpPresenter::HelpPresenter(GalleryModel& model, const MenuBar& menus, QWidget* window,
                             QObject* parent)
    : QObject(parent), m_model(model), m_menus(menus), m_window(window),
      m_refresh(new Coalescer([this] { refresh(); }, this)) {
    connect(&model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
}

void HelpPresenter::refresh() {
    if (!m_model.showingHelp()) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    if (m_sheet)
        return;
    // Built when shown, so the keys are those the menus hold now.
    m_sheet = new HelpSheet(ShortcutList::rows(m_menus), m_window);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    connect(m_sheet, &QDialog::finished, this, [this] { m_model.setShowingHelp(false); });
    m_sheet->open();
}
