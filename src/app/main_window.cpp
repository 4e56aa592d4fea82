/*
 * Shows a centred label as the window's whole content, and names the listed folder in the title
 * and its initial item in the label.
 */
#include "app/main_window.h"

#include "core/gallery_scanner.h"
#include "platform/paths.h"

#include <QLabel>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), m_placeholder(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Morvane"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setText(tr("Open a photo, a video or a folder to begin."));
    setCentralWidget(m_placeholder);
    resize(1100, 720);
}

void MainWindow::showListing(const GalleryListing& listing) {
    setWindowTitle(QStringLiteral("%1 \u2014 %2")
                       .arg(paths::lastComponent(listing.folder))
                       .arg(tr("%n item(s)", nullptr, static_cast<int>(listing.images.size()))));
    // value() gives a default item instead of failing when the index is out of range, as in an
    // empty listing.
    m_placeholder->setText(paths::lastComponent(listing.images.value(listing.initialIndex)));
}
