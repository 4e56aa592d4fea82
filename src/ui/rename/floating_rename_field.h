#pragma once

#include <QWidget>

class GalleryModel;
class InlineRenameField;

// The capsule floating over the viewer while an item outside the sidebar is renamed: a pencil
// symbol and a rename field holding the full file name, which commits through the model.
class FloatingRenameField : public QWidget {
    Q_OBJECT
public:
    FloatingRenameField(const QString& url, GalleryModel& model, QWidget* parent = nullptr);

    const QString& url() const { return m_url; }
    InlineRenameField* field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_url;
    InlineRenameField* m_field;
};
