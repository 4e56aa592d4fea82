#include "app/main_window.h"
#include "core/folder_order.h"
#include "core/gallery_scanner.h"
#include "core/image_pipeline.h"
#include "core/preference.h"
#include "media/frame_grabber.h"
#include "platform/beep.h"
#include "platform/icon_theme.h"
#include "platform/settings.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QtConcurrent>

namespace {

QString firstPathArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-')))
            return arguments[i];
    }
    return {};
}

void openInWindow(MainWindow& window, const QString& path) {
    auto* watcher = new QFutureWatcher<Result<GalleryListing>>(&window);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &window, [watcher, &window] {
        const Result<GalleryListing> listing = watcher->result();
        watcher->deleteLater();
        if (listing)
            window.showListing(*listing);
        else
            QMessageBox::warning(&window, QObject::tr("Couldn\u2019t Open"),
                                 listing.error().message());
    });
    watcher->setFuture(QtConcurrent::run([path] { return GalleryScanner::scan(path); }));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QApplication::setDesktopFileName(QStringLiteral("app.morvane.Morvane"));
    setUpIconTheme();
    Beep::setSound(&QApplication::beep);
    Preference::registerDefaults(Settings::shared());
    ImagePipeline::shared().setVideoDecode(FrameGrabber::thumbnail);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { FolderOrder::save(); });

    MainWindow window;
    window.show();
    if (const QString path = firstPathArgument(QApplication::arguments()); !path.isEmpty())
        openInWindow(window, path);
    return QApplication::exec();
}
