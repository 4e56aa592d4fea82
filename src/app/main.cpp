#include "app/main_window.h"
#include "core/folder_order.h"
#include "core/gallery_scanner.h"
#include "core/image_pipeline.h"
#include "core/preference.h"
#include "media/frame_grabber.h"
#include "platform/beep.h"
#include "platform/icon_theme.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QtConcurrent>

#include <optional>

namespace {

// The first argument that is not an option, as the bytes the shell passed: a name that is not
// text would otherwise be decoded into the name of another file.
std::optional<QByteArray> firstPathArgument(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return QByteArray(argv[i]);
    }
    return std::nullopt;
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
    if (const std::optional<QByteArray> argument = firstPathArgument(argc, argv)) {
        if (const std::optional<QString> path = paths::fromNative(*argument))
            openInWindow(window, *path);
        else
            QMessageBox::warning(&window, QObject::tr("Couldn\u2019t Open"),
                                 QObject::tr("The name of \u201c%1\u201d can\u2019t be read, so "
                                             "it can\u2019t be opened.")
                                     .arg(QFile::decodeName(*argument)));
    }
    return QApplication::exec();
}
