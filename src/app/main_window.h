#pragma once

#include <QMainWindow>

class QLabel;
struct GalleryListing;

// The main window. It holds a placeholder until the viewer and the sidebar arrive.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    void showListing(const GalleryListing& listing);

private:
    QLabel* m_placeholder;
};
