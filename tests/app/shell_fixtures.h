#pragma once

#include "app/app_delegate.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "platform/settings.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "ui/window/main_window.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The application as main() builds it, on a folder of small photos made for each test.
namespace shell {

inline void clearSettings() {
    for (const QString& key : Settings::current().storedKeys())
        Settings::current().remove(key);
}

// Photos a.jpg, b.jpg, c.jpg… in a fresh folder; gives their paths.
inline QStringList makePhotos(const QString& folder, int count) {
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/%2.jpg").arg(folder).arg(QChar('a' + i));
        fixtures::writeImage(path, 64, 48, QColor::fromHsv(i * 50, 200, 200));
        photos.append(path);
    }
    return photos;
}

struct Launched {
    QTemporaryDir dir;
    QStringList photos;
    std::unique_ptr<AppDelegate> delegate;

    GalleryModel& model() { return delegate->model(); }
    MainWindow& window() { return delegate->window(); }
};

// Launches on a folder of count photos and waits until the first one is current and the window
// is active.
inline std::unique_ptr<Launched> launch(int count = 3) {
    auto app = std::make_unique<Launched>();
    app->photos = makePhotos(app->dir.path(), count);
    app->delegate = std::make_unique<AppDelegate>();
    app->delegate->launch(app->dir.path());
    GalleryModel& model = app->model();
    const bool shown = QTest::qWaitFor(
        [&] {
            return !model.browsing().isScanning() &&
                   model.browsing().currentURL() == app->photos.first();
        },
        10000);
    const bool active = QTest::qWaitForWindowActive(&app->window());
    return shown && active ? std::move(app) : nullptr;
}

} // namespace shell
