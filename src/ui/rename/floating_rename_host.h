#pragma once

#include <QWidget>

class Coalescer;
class FloatingRenameField;
class GalleryModel;

// Shows the floating rename field centred at the top of its parent while the model's rename state
// names an item outside the sidebar, and nothing otherwise. The field fades in and out.
class FloatingRenameHost : public QWidget {
    Q_OBJECT
public:
    FloatingRenameHost(GalleryModel& model, QWidget* parent);

    // The field shown for the current rename; none while no item outside the sidebar is renamed.
    FloatingRenameField* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void open(const QString& url);
    void close();
    void place();

    GalleryModel& m_model;
    Coalescer* m_refresh;
    FloatingRenameField* m_field = nullptr;
};
