#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

// The application's settings: the viewer's background and Reduce Motion, the skip lengths and
// the clip quality. A choice is written at once and only when the user makes it, so opening the
// window never changes a stored value; the readers pick it up on their next read.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

private:
    QWidget* generalTab();
    QWidget* videoTab();
    QComboBox* seekPicker(const QString& key);
    void showClipsFooter(bool precise);

    QLabel* m_clipsFooter = nullptr;
};
