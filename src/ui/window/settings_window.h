#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QTabWidget;

// The application's settings: the viewer's background and Reduce Motion, the skip lengths and
// the clip quality. A choice is written at once and only when the user makes it, so opening the
// window never changes a stored value; the readers pick it up on their next read. The window is
// as tall as the tab it shows.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* generalTab();
    QWidget* videoTab();
    QComboBox* seekPicker(const QString& key);
    void showClipsFooter(bool precise);
    // The window as tall as the tab shown needs at the window's width, and no taller.
    void fitToTab();

    QTabWidget* m_tabs;
    QLabel* m_clipsFooter = nullptr;
};
