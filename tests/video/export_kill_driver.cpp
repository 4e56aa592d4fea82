// The child that test_export_kills kills at random moments: a model over a real folder that cuts
// a clip, saves one to another folder and writes the edited video, round after round, with the
// real exporter. Arguments: the folder (holding the video), the video's name, the folder that
// Save to Folder writes into, and optionally "once" for a single round. It says "ready" once the
// video is open, and ends only when killed, or after its one round (exit status 0 when every
// write succeeded).
#include "../model/fake_open_video.h"
#include "core/decode_budget.h"
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "video/clip_exporter.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Two pieces of the video, the second starting between its keyframes.
EditState twoPieces() {
    EditState edit;
    edit.segments = {Segment{std::nullopt, {0.2, 1.0}}, Segment{std::nullopt, {1.3, 2.1}}};
    return edit;
}

class Rounds : public QObject {
public:
    Rounds(GalleryModel& model, QString video, QString elsewhere, bool once)
        : m_model(model), m_video(std::move(video)), m_elsewhere(std::move(elsewhere)),
          m_once(once) {
        m_idle.setInterval(5);
        connect(&m_idle, &QTimer::timeout, this, &Rounds::poll);
    }

    void start() {
        round();
        m_idle.start();
    }

private:
    void round() {
        const EditState edit = twoPieces();
        m_model.editing().applyEdit(edit, m_video);
        m_model.editing().saveSegmentAsClip(edit.segments.first().id);
        m_model.editing().saveToFolder({0.4, 1.4}, m_elsewhere);
        m_model.editing().exportEdits();
    }

    void poll() {
        if (m_model.changes().engine().pendingSteps() > 0)
            return;
        if (const std::optional<QString>& error = m_model.view().errorMessage()) {
            std::fprintf(stderr, "%s\n", qPrintable(*error));
            QCoreApplication::exit(1);
        } else if (m_once) {
            QCoreApplication::exit(0);
        } else {
            round();
        }
    }

    GalleryModel& m_model;
    const QString m_video;
    const QString m_elsewhere;
    const bool m_once;
    QTimer m_idle;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Morvane"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    const QString folder = arguments[1], video = folder + '/' + arguments[2];
    // The services the application installs, in the home the test gave it.
    Settings settings(Settings::defaultFilePath());
    Settings::install(&settings);
    DecodeBudget budget(PhotoDecoder::pixelLimit);
    DecodeBudget::install(&budget);
    ImagePipeline pipeline;
    ImagePipeline::install(&pipeline);
    GalleryModel model;
    FakeVideoLayer videos;
    model.editing().setVideoMaker(videos.maker());
    model.setMediaWork(std::make_shared<ClipExporter::Work>());
    model.browsing().setFolder(folder);
    model.browsing().setImages({video});
    model.browsing().setCurrentURL(video);
    model.browsing().show(video);
    Rounds rounds(model, video, arguments[3], arguments.value(4) == QLatin1String("once"));
    std::printf("ready\n");
    std::fflush(stdout);
    rounds.start();
    return QCoreApplication::exec();
}
