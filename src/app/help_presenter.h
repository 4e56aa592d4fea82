#pragma once

#include "ui/window/help_sheet.h"

#include <QObject>
#include <QPointer>

class Coalescer;
class CommandStateStore;
class GalleryModel;
class QWidget;

// Shows the help sheet on the window while the model asks for it; every way of closing the sheet
// tells the model it is gone.
class HelpPresenter : public QObject {
    Q_OBJECT
public:
    HelpPresenter(GalleryModel& model, CommandStateStore& commands, QWidget* window,
                  QObject* parent = nullptr);

    HelpSheet* sheet() const { return m_sheet; }

private:
    void refresh();

    GalleryModel& m_model;
    CommandStateStore& m_commands;
    QWidget* m_window;
    QPointer<HelpSheet> m_sheet;
    Coalescer* m_refresh;
};
