// A video's edit across runs: each run a model of its own over the same folder and settings, its
// video on the real controller and player. The edit made with the editor's operations is there in
// the next run as the same composition, with nothing selected and nothing to undo, and written at
// its length; a file changed between runs starts whole, a piece of another file changed between
// runs plays and writes nothing, a still movie the cache lost is made again, and an edit reverted
// or whose project is closed is not kept.
#include "edited_folder.h"
#include "model/composition_plan.h"
#include "model/edit_store.h"
#include "model/projects.h"
#include "platform/settings.h"
#include "support/test_home.h"
#include "video/clip_exporter.h"
#include "video/edit_playback.h"
#include "video/ffmpeg_media_reader.h"
#include "video/still_movie.h"

#include <QProcess>

using namespace editedfolder;

namespace {

// Videos on the real controller and mpv without output, their edits made playable as the
// application makes them, into the cache.
VideoEditing::VideoMaker playingEdits(const QString& cache) {
    auto warmer = std::make_shared<AudioWarmer>();
    auto edits = std::make_shared<EditPlayback>(cache + "/Soundtracks", cache + "/Turned");
    return [warmer, edits](const QString& url, float speed, const std::optional<EditState>& edit) {
        auto video = std::make_shared<VideoController>(
            url, std::make_unique<MpvPlayer>(MpvPlayer::Sound::none), warmer, speed, edit);
        video->setRenderer(edits);
        return video;
    };
}

// One run of the program: a model of its own, showing the folder's video. Files are read for the
// timeline by the real reader, which keeps still movies in the cache's stills folder.
struct Run {
    GalleryModel model;

    Run(const QString& folder, const QString& cache, const QString& stills = "Stills") {
        model.editing().setVideoMaker(playingEdits(cache));
        model.editing().setMediaReader(std::make_shared<FfmpegMediaReader>(cache + '/' + stills));
        model.browsing().open(folder);
    }
    VideoEditing& editing() { return model.editing(); }
    VideoController* video() { return qobject_cast<VideoController*>(editing().video()); }
    QList<Segment> segments() { return video()->edit().segments; }
    [[nodiscard]] bool loaded() {
        return QTest::qWaitFor([this] { return editing().canEditSequence(); }, wait);
    }
    // The edit plays, or it failed with an error.
    [[nodiscard]] bool composed() {
        return QTest::qWaitFor(
            [this] {
                return video()->editError() ||
                       dynamic_cast<MpvPlayer&>(video()->player()).isShowingEdit();
            },
            wait);
    }
};

// A folder with a two-second clip, and a cache of the program's beside it.
struct Clip {
    QTemporaryDir dir;
    QTemporaryDir cache;
    QString video = dir.filePath("a.mp4");

    Clip() { QFile::copy(fixtures::sharedMedia("counting.mp4"), video); }
    bool isStored() const {
        return Settings::current().json(EditStore::key).toObject().contains(video);
    }
};

CompositionPlan planOf(const QString& video, const EditState& edit) {
    return CompositionPlan::of(video, edit, {});
}

double lengthOf(const QString& path) {
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    probe.waitForFinished(wait);
    return probe.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

class TestStoredEdits : public QObject {
    Q_OBJECT
private slots:
    void anEditIsThereInTheNextRun();
    void aFileChangedBetweenRunsStartsWhole();
    void aChangedPieceIsMissingInTheNextRun_data();
    void aChangedPieceIsMissingInTheNextRun();
    void aStillMovieTheCacheLostIsMadeAgain();
    void aRevertOrAClosedProjectKeepsNothing();
};

// Split, the second half moved first, the first half trimmed, music faded in and out at half
// volume.
void TestStoredEdits::anEditIsThereInTheNextRun() {
    Clip clip;
    EditState made;
    double length = 0;
    {
        Run first(clip.dir.path(), clip.cache.path());
        QVERIFY(first.loaded());
        first.video()->seek(1);
        first.editing().splitAtPlayhead();
        const QList<Segment> halves = first.video()->edit().segments;
        QCOMPARE(halves.size(), 2);
        first.editing().moveSegment(halves.at(1).id, 0, false);
        QVERIFY(first.editing().trimSegment(halves.at(0).id, {0.25, 1}));
        EditState withMusic = first.video()->edit();
        const AudioClip music{fixtures::sharedMedia("song.m4a"), {0, 1.5}, 0.25};
        withMusic.audio = {music};
        first.editing().commitEdit(withMusic, "Music");
        first.editing().setAudioFade(music.id, 0.5, 0.25);
        first.editing().setAudioVolume(music.id, 0.5f);
        QCOMPARE(first.model.changes().undoStack().size(), 6);
        made = first.video()->edit();
        length = first.video()->duration();
    }
    QVERIFY(clip.isStored());

    Run second(clip.dir.path(), clip.cache.path());
    QVERIFY(second.loaded());
    QTRY_COMPARE_WITH_TIMEOUT(planOf(clip.video, second.video()->edit()), planOf(clip.video, made),
                              wait);
    QCOMPARE(second.video()->duration(), length);
    QCOMPARE(second.video()->edit().audio.first().fadeIn, 0.5);
    QCOMPARE(second.video()->selectedSegment(), std::nullopt);
    QCOMPARE(second.video()->selectedAudio(), std::nullopt);
    QVERIFY(second.model.changes().undoStack().isEmpty());
    QVERIFY(second.editing().canEditSequence());

    const QString written = clip.dir.filePath("written.mp4");
    const Status rendered = ClipExporter::render(clip.video, second.video()->edit(), written);
    QVERIFY2(rendered.ok(), qPrintable(rendered ? QString() : rendered.error().message()));
    QVERIFY2(std::abs(lengthOf(written) - length) < 0.1, qPrintable(QString::number(length)));
}

// Another picture under the same name: the edit is dropped from the settings, never applied.
void TestStoredEdits::aFileChangedBetweenRunsStartsWhole() {
    Clip clip;
    {
        Run first(clip.dir.path(), clip.cache.path());
        QVERIFY(first.loaded());
        first.video()->seek(1);
        first.editing().splitAtPlayhead();
    }
    QVERIFY(clip.isStored());
    QVERIFY(QFile::remove(clip.video));
    QVERIFY(QFile::copy(fixtures::sharedMedia("counting-silent.mp4"), clip.video));

    Run second(clip.dir.path(), clip.cache.path());
    QVERIFY(second.loaded());
    QTRY_VERIFY_WITH_TIMEOUT(!clip.isStored(), wait);
    QCOMPARE(second.video()->edit().segments.size(), 1);
    QVERIFY(!second.video()->isEdited());
}

void TestStoredEdits::aChangedPieceIsMissingInTheNextRun_data() {
    QTest::addColumn<QString>("changed");
    QTest::newRow("a piece of another video") << "b.mp4";
    QTest::newRow("music on the lane") << "song.m4a";
}

// Another file under the name of a piece's or a music clip's: the piece is still there, but
// nothing plays or is written in its place, as when the file is gone, and the edit's message
// names it.
void TestStoredEdits::aChangedPieceIsMissingInTheNextRun() {
    QFETCH(QString, changed);
    Clip clip;
    const QString other = clip.dir.filePath("b.mp4"), song = clip.dir.filePath("song.m4a");
    QVERIFY(QFile::copy(fixtures::sharedMedia("timeline-4.mp4"), other));
    QVERIFY(QFile::copy(fixtures::sharedMedia("song.m4a"), song));
    {
        Run first(clip.dir.path(), clip.cache.path());
        QVERIFY(first.loaded());
        first.editing().insertVideo(other, std::nullopt, false);
        QTRY_COMPARE_WITH_TIMEOUT(first.segments().size(), 2, wait);
        QVERIFY(first.editing().trimSegment(first.segments().last().id, {1, 3}));
        first.editing().addAudio(song, 0);
        QTRY_COMPARE_WITH_TIMEOUT(first.video()->edit().audio.size(), 1, wait);
        QVERIFY(first.composed());
        QCOMPARE(first.video()->editError(), std::nullopt);
    }
    const QString file = clip.dir.filePath(changed);
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::copy(fixtures::sharedMedia("counting.mp4"), file));

    Run second(clip.dir.path(), clip.cache.path());
    QVERIFY(second.loaded());
    QTRY_COMPARE_WITH_TIMEOUT(second.segments().size(), 2, wait);
    QCOMPARE(second.segments().last().url, other);
    QCOMPARE(second.segments().last().source, (TimeRange{1, 3}));
    QCOMPARE(second.video()->edit().audio.size(), 1);
    const QString message =
        "\u201c" + changed + "\u201d has changed since it was added to the edit.";
    QVERIFY(second.composed());
    QCOMPARE(second.video()->editError().value_or(QString()), message);
    QVERIFY(!dynamic_cast<MpvPlayer&>(second.video()->player()).isShowingEdit());

    const QString written = clip.dir.filePath("written.mp4");
    const Status rendered = ClipExporter::render(clip.video, second.video()->edit(), written);
    QVERIFY(!rendered);
    QCOMPARE(rendered.error().message(), message);
    QVERIFY(!QFile::exists(written));
}

// The cache emptied between runs: the photo's movie is made again, once, and the edit plays; made
// where the cache now keeps still movies, the stored edit names it there. A photo changed
// meanwhile is a changed piece instead.
void TestStoredEdits::aStillMovieTheCacheLostIsMadeAgain() {
    Clip clip;
    const QString photo = clip.dir.filePath("c.jpg");
    fixtures::writeImage(photo, 64, 48, Qt::gray);
    QString movie;
    {
        Run first(clip.dir.path(), clip.cache.path());
        QVERIFY(first.loaded());
        first.editing().insertMedia(photo);
        QTRY_COMPARE_WITH_TIMEOUT(first.segments().size(), 2, wait);
        movie = first.segments().last().url.value_or(QString());
        QVERIFY(QFile::exists(movie));
    }
    QVERIFY(QDir(clip.cache.path()).removeRecursively());
    const int decoded = StillMovie::decodeCount();
    {
        Run second(clip.dir.path(), clip.cache.path());
        QVERIFY(second.loaded());
        QTRY_COMPARE_WITH_TIMEOUT(second.segments().size(), 2, wait);
        QCOMPARE(second.segments().last().url, movie);
        QVERIFY(QFile::exists(movie));
        QCOMPARE(StillMovie::decodeCount(), decoded + 1);
        QVERIFY(second.composed());
        QCOMPARE(second.video()->editError(), std::nullopt);
    }
    QVERIFY(QDir(clip.cache.path()).removeRecursively());
    {
        Run moved(clip.dir.path(), clip.cache.path(), "Moved");
        QVERIFY(moved.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(
            moved.segments().size() == 2 && moved.segments().last().url != movie, wait);
        movie = moved.segments().last().url.value_or(QString());
        QVERIFY(movie.startsWith(clip.cache.filePath("Moved/")));
        QVERIFY(moved.composed());
        QCOMPARE(moved.video()->editError(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(
            Settings::current().string(EditStore::key).value_or(QString()).contains(movie), wait);
    }

    QVERIFY(QDir(clip.cache.path()).removeRecursively());
    fixtures::writeImage(photo, 80, 60, Qt::white);
    Run third(clip.dir.path(), clip.cache.path(), "Moved");
    QVERIFY(third.loaded());
    QTRY_COMPARE_WITH_TIMEOUT(third.segments().size(), 2, wait);
    QVERIFY(third.composed());
    QCOMPARE(third.video()->editError().value_or(QString()),
             QString("\u201cc.jpg\u201d has changed since it was added to the edit."));
}

// Each leaves the settings without the edit; an undo brings it back there too.
void TestStoredEdits::aRevertOrAClosedProjectKeepsNothing() {
    Clip clip;
    Run run(clip.dir.path(), clip.cache.path());
    QVERIFY(run.loaded());
    run.video()->seek(1);
    run.editing().splitAtPlayhead();
    QTRY_VERIFY_WITH_TIMEOUT(clip.isStored(), wait);
    run.editing().revertEdits();
    QTRY_VERIFY_WITH_TIMEOUT(!clip.isStored(), wait);
    run.model.changes().undo();
    QTRY_VERIFY_WITH_TIMEOUT(clip.isStored(), wait);

    run.model.projects().startProject(clip.video);
    run.model.projects().closeProject(clip.video);
    QTRY_VERIFY_WITH_TIMEOUT(!clip.isStored(), wait);
}

MORVANE_TEST_MAIN(TestStoredEdits)
#include "test_stored_edits.moc"
