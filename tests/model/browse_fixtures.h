#pragma once

#include "dialog_fixtures.h"

#include "core/image_pipeline.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "platform/beep.h"
#include "platform/paths.h"
#include "platform/reveal.h"
#include "platform/settings.h"
#include "support/fixtures.h"

#include <QCoroTask>
#include <QTest>

// Folders of real photos and the stand-ins for the desktop that the browsing tests share.
namespace browse {

// Settings of the previous test function are gone.
inline void clearSettings() {
    for (const QString& key : Settings::current().storedKeys())
        Settings::current().remove(key);
}

// Photos of the given names (videos and broken files are plain bytes); gives their paths.
inline QStringList makeItems(const QString& folder, const QStringList& names, int width = 64,
                             int height = 48) {
    QStringList items;
    int shade = 0;
    for (const QString& name : names) {
        const QString path = folder + "/" + name;
        if (name.endsWith(".jpg") || name.endsWith(".png"))
            fixtures::writeImage(path, width, height,
                                 QColor::fromHsv((shade++ * 40) % 360, 200, 200));
        else
            fixtures::writeFile(path, "not decodable");
        items.append(path);
    }
    return items;
}

// Waits for the open in flight (and any after it) to finish scanning.
[[nodiscard]] inline bool opened(const GalleryModel& model) {
    return QTest::qWaitFor([&] { return !model.browsing().isScanning(); }, 10000);
}

[[nodiscard]] inline bool openAndWait(GalleryModel& model, const QString& url,
                                      HistoryStep history = HistoryStep::newStep) {
    model.browsing().open(url, history);
    return opened(model);
}

[[nodiscard]] inline bool photoShown(const GalleryModel& model) {
    return QTest::qWaitFor(
        [&] { return !model.browsing().isScanning() && !model.browsing().isLoadingImage(); },
        10000);
}

[[nodiscard]] inline bool displayCached(const QString& path) {
    return QTest::qWaitFor([&] { return ImagePipeline::current().cached(path, false).has_value(); },
                           10000);
}

// Waits until every image asked of the installed pipeline has come back and its caller has run on:
// whatever was asked for is cached by then, and nothing else is on its way.
[[nodiscard]] inline bool pipelineSettled() {
    return QTest::qWaitFor([] { return ImagePipeline::current().unanswered() == 0; }, 10000);
}

inline std::optional<DecodedPhoto> load(const QString& path, bool thumbnail) {
    return QCoro::waitFor(ImagePipeline::current().load(path, thumbnail));
}

// What reached the desktop: file manager calls and opened locations. Nothing opens on the host.
struct Desktop {
    struct Call {
        QString method;
        QStringList uris;
    };
    QList<Call> calls;
    QList<QUrl> opened;
    // Whether the file manager answers.
    bool answers = true;

    void install() {
        Reveal::setDesktop({[this](const QString& method, const QStringList& uris,
                                   std::function<void(bool)> done) {
                                calls.append({method, uris});
                                done(answers);
                            },
                            [this](const QUrl& location, std::function<void(bool)> done) {
                                opened.append(location);
                                done(true);
                            }});
    }
    ~Desktop() {
        Reveal::setDesktop(
            {[](const QString&, const QStringList&, std::function<void(bool)> done) { done(true); },
             [](const QUrl&, std::function<void(bool)> done) { done(true); }});
    }
};

struct BeepCounter {
    int count = 0;
    BeepCounter() {
        Beep::setSound([this] { ++count; });
    }
    ~BeepCounter() { Beep::setSound({}); }
};

} // namespace browse
