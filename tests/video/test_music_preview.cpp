// The music preview on its own mpv core without sound output, driven through the model: one file
// at a time, toggled off by itself, and over when the file ends, can't be played or leaves its
// project.
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/mpv_music_preview.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// In milliseconds, and only an upper bound: QTest::qWaitFor returns as soon as its condition
// holds.
constexpr int wait = 30000;

struct Previews {
    QTemporaryDir dir;
    QString a = fixtures::sharedMedia("song.wav"), b = fixtures::sharedMedia("song.m4a");
    // Borrowed, not owned: null until the model first asks for a player, then the one most
    // recently handed over. The maker writes it through the captured this, so a Previews has to
    // stay where it was built.
    MpvMusicPreview* player = nullptr;
    GalleryModel model;

    Previews() {
        model.editing().setPreviewMaker([this] {
            auto made = std::make_unique<MpvMusicPreview>(MpvMusicPreview::Sound::none);
            player = made.get();
            return made;
        });
    }
    VideoEditing& editing() { return model.editing(); }
    // Tests the pointer first, since the maker may not have run yet when the wait begins.
    [[nodiscard]] bool playing() {
        return QTest::qWaitFor([this] { return player && player->isPlaying(); }, wait);
    }
    // Watches the model's state rather than the player's, so it also works for a file that never
    // starts to play.
    [[nodiscard]] bool over() {
        return QTest::qWaitFor([this] { return !editing().previewingAudio(); }, wait);
    }
};

} // namespace

class TestMusicPreview : public QObject {
    Q_OBJECT
private slots:
    void toggledTwiceStops();
    void anotherFileReplacesIt();
    void endsWithTheFile_data();
    void endsWithTheFile();
    void removedFromItsProjectStops();
};

void TestMusicPreview::toggledTwiceStops() {
    Previews previews;
    previews.editing().togglePreview(previews.a);
    QCOMPARE(previews.editing().previewingAudio(), previews.a);
    // Waiting for playback here makes the second toggle stop a running player, not one still
    // loading.
    QVERIFY(previews.playing());
    previews.editing().togglePreview(previews.a);
    QVERIFY(!previews.editing().previewingAudio());
    QVERIFY(!previews.player->isPlaying());
}

void TestMusicPreview::anotherFileReplacesIt() {
    Previews previews;
    previews.editing().togglePreview(previews.a);
    QVERIFY(previews.playing());
    previews.editing().togglePreview(previews.b);
    QCOMPARE(previews.editing().previewingAudio(), previews.b);
    QVERIFY(previews.playing());
    // Asked again once playback is confirmed, because an end reported late for A would have
    // cleared the model's state by now.
    QCOMPARE(previews.editing().previewingAudio(), previews.b);
    // B plays to its end, and only that ends it.
    QVERIFY(previews.over());
    QVERIFY(!previews.player->isPlaying());
}

void TestMusicPreview::endsWithTheFile_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("played to its end") << fixtures::sharedMedia("song.mp3");
    QTest::newRow("not sound at all") << fixtures::sharedMedia("text.mp4");
    QTest::newRow("missing") << QString("/nonexistent/song.mp3");
    QTest::newRow("a folder") << fixtures::sharedMediaFolder();
}

void TestMusicPreview::endsWithTheFile() {
    QFETCH(QString, file);
    Previews previews;
    previews.editing().togglePreview(file);
    // Even a file that can't be played counts as previewed right after the toggle; its failure
    // arrives later, while over() runs the event loop.
    QCOMPARE(previews.editing().previewingAudio(), file);
    QVERIFY(previews.over());
    // The player is still there for the next file.
    previews.editing().togglePreview(previews.a);
    QVERIFY(previews.playing());
}

void TestMusicPreview::removedFromItsProjectStops() {
    Previews previews;
    const QString video = previews.dir.filePath("v.mp4");
    const QString song = previews.dir.filePath("song.wav");
    fixtures::writeFile(video);
    // A copy in the temporary folder joins the project, which keeps the shared song out of the add
    // and the removal.
    QVERIFY(QFile::copy(previews.a, song));
    previews.model.projects().addToProject({song}, video);
    previews.editing().togglePreview(song);
    QVERIFY(previews.playing());
    previews.model.projects().removeFromProject(song, video);
    // There is no wait here: the preview has to be over by the time removeFromProject returns.
    QVERIFY(!previews.editing().previewingAudio());
    QVERIFY(!previews.player->isPlaying());
}

MORVANE_TEST_MAIN(TestMusicPreview)
#include "test_music_preview.moc"
