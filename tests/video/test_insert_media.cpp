// Files put into the open video's timeline, read by the real reader off the main thread: where a
// video lands, what it brings with it (its sound while the video's own is detached, its place in
// the project), a photo as its still movie, the sound of a file on the lane, and what is dropped
// or refused.
#include "edited_folder.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "video/ffmpeg_media_reader.h"

using namespace editedfolder;

namespace {

// The reader the application installs, counting the answers it has given.
class CountingReader final : public MediaReader {
public:
    explicit CountingReader(const QString& stills) : m_reader(stills) {}
    int answered = 0;

    void readFacts(const QString& file, QPointer<QObject> context, FactsDone done) override {
        m_reader.readFacts(file, context, [this, done](std::optional<Facts> facts) {
            ++answered;
            done(facts);
        });
    }
    void stillMovie(const QString& photo, QPointer<QObject> context, MovieDone done) override {
        m_reader.stillMovie(photo, context, [this, done](Result<Still> still) {
            ++answered;
            done(std::move(still));
        });
    }

private:
    FfmpegMediaReader m_reader;
};

// The folder with the real reader, its still movies kept in the folder.
struct ReadingFolder : Folder {
    std::shared_ptr<CountingReader> reader =
        std::make_shared<CountingReader>(dir.filePath(".stills"));

    ReadingFolder() { editing().setMediaReader(reader); }
    // The shown video's project, which an insert starts.
    EditProject project() {
        for (const EditProject& project : model.projects().projects()) {
            if (project.video == video()->url())
                return project;
        }
        return {};
    }
    // Waits for the steps recorded to reach count.
    [[nodiscard]] bool stepsReach(qsizetype count) {
        return QTest::qWaitFor([&] { return changes().undoStack().size() >= count; }, wait);
    }
};

QList<TimeRange> sources(const QList<Segment>& segments) {
    QList<TimeRange> ranges;
    for (const Segment& segment : segments)
        ranges.append(segment.source);
    return ranges;
}

} // namespace

class TestInsertMedia : public QObject {
    Q_OBJECT
private slots:
    void videosLandByTheRule();
    void piecesKeepTheirFilesLimits();
    void detachedSoundComesAlong();
    void photosBecomeStillMovies();
    void addsAFilesSound();
    void unreadableAndStaleReadsDoNothing();
};

// Near a segment's edge the video goes beside it, inside one it cuts the segment in two, and
// from near the end on it is appended.
void TestInsertMedia::videosLandByTheRule() {
    ReadingFolder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0, 1}, {1, 1.5}, {1.5, 2}});
    const QList<Segment> start = folder.segments();
    const TimeRange b{0, 2};
    const struct {
        std::optional<double> at;
        QList<TimeRange> pieces;
    } cases[] = {
        {1.03, {{0, 1}, b, {1, 1.5}, {1.5, 2}}},
        {1.47, {{0, 1}, {1, 1.5}, b, {1.5, 2}}},
        {1.25, {{0, 1}, {1, 1.25}, b, {1.25, 1.5}, {1.5, 2}}},
        {-1, {b, {0, 1}, {1, 1.5}, {1.5, 2}}},
        {1.96, {{0, 1}, {1, 1.5}, {1.5, 2}, b}},
        {100, {{0, 1}, {1, 1.5}, {1.5, 2}, b}},
        {std::nullopt, {{0, 1}, {1, 1.5}, {1.5, 2}, b}},
    };
    for (const auto& row : cases) {
        folder.editing().setEditingVideo(false);
        const qsizetype steps = folder.changes().undoStack().size();
        folder.editing().insertMedia(folder.b, row.at);
        QVERIFY(folder.stepsReach(steps + 1));
        const QList<Segment> now = folder.segments();
        QCOMPARE(sources(now), row.pieces);
        const Segment& added = now.at(row.pieces.indexOf(b));
        QCOMPARE(added.url, std::optional(folder.b));
        QCOMPARE(folder.video()->selectedSegment(), std::optional(added.id));
        QCOMPARE(folder.undoName(), QString("Add Video"));
        QVERIFY(folder.editing().isEditingVideo());
        folder.changes().undo();
        QCOMPARE(folder.segments(), start);
    }
    QCOMPARE(folder.project().media, QStringList{folder.b});
    QCOMPARE(folder.beeps.count, 0);
}

// The video's own file comes in as a plain piece of itself; another file's pieces, cut around
// an insert, keep that file and its length as their limit.
void TestInsertMedia::piecesKeepTheirFilesLimits() {
    ReadingFolder folder;
    QVERIFY(folder.loaded());
    const QString four = folder.dir.filePath("four.mp4");
    QVERIFY(QFile::copy(fixtures::sharedMedia("timeline-4.mp4"), four));
    EditState edit = folder.video()->edit();
    edit.segments = {Segment{folder.b, {0, 2}, 2}};
    folder.editing().commitEdit(edit, "Pieces");

    folder.editing().insertMedia(four, 1);
    QVERIFY(folder.stepsReach(2));
    QList<Segment> now = folder.segments();
    QCOMPARE(now.size(), 3);
    QCOMPARE(now.at(0).url, std::optional(folder.b));
    QCOMPARE(now.at(0).limit, std::optional(2.0));
    QCOMPARE(now.at(2).url, std::optional(folder.b));
    QCOMPARE(now.at(2).limit, std::optional(2.0));
    QCOMPARE(now.at(2).source, (TimeRange{1, 2}));
    QCOMPARE(now.at(1).url, std::optional(four));
    QVERIFY(qAbs(*now.at(1).limit - 4) < 0.1);
    QCOMPARE(now.at(1).source.end, *now.at(1).limit);

    folder.editing().insertMedia(folder.a);
    QVERIFY(folder.stepsReach(3));
    now = folder.segments();
    QCOMPARE(now.last().url, std::nullopt);
    QCOMPARE(now.last().limit, std::nullopt);
    QCOMPARE(now.last().source, (TimeRange{0, folder.video()->sourceDuration()}));
}

// While the own sound is on the lane, the inserted video's sound joins it in the same step,
// starting where its picture does, and restoring the own sound takes it away too.
void TestInsertMedia::detachedSoundComesAlong() {
    ReadingFolder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0, 1}, {1, 2}});
    folder.editing().detachAudio();
    folder.editing().insertMedia(folder.b, 1.03);
    QVERIFY(folder.stepsReach(3));
    const EditState edit = folder.video()->edit();
    QCOMPARE(edit.segments.at(1).url, std::optional(folder.b));
    QCOMPARE(edit.audio.size(), 3);
    const AudioClip& sound = edit.audio.last();
    QCOMPARE(sound.url, folder.b);
    QCOMPARE(sound.start, 1.0);
    QCOMPARE(sound.source, edit.segments.at(1).source);
    QVERIFY(sound.detached);
    QCOMPARE(folder.video()->selectedSegment(), std::optional(edit.segments.at(1).id));
    QCOMPARE(folder.undoName(), QString("Add Video"));

    folder.editing().restoreVideoAudio();
    QVERIFY(folder.video()->edit().audio.isEmpty());
    folder.changes().undo();
    folder.changes().undo();
    QCOMPARE(folder.video()->edit().audio.size(), 2);
    QCOMPARE(folder.segments().size(), 2);
}

// A photo plays as its three-second movie; the photo, not the movie, joins the project. One that
// can't be made into a movie says so.
void TestInsertMedia::photosBecomeStillMovies() {
    ReadingFolder folder;
    QVERIFY(folder.loaded());
    folder.editing().insertMedia(folder.c);
    QVERIFY(folder.stepsReach(1));
    const Segment still = folder.segments().last();
    QVERIFY(still.url && still.url->startsWith(folder.dir.filePath(".stills/")));
    QVERIFY(qAbs(still.length() - 3) < 0.05);
    QCOMPARE(folder.project().media, QStringList{folder.c});

    const QString broken = folder.dir.filePath("broken.jpg");
    fixtures::writeFile(broken, "not a picture");
    folder.editing().insertMedia(broken);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return folder.model.view().toast().has_value() &&
                   folder.model.view().toast()->message.contains("photo");
        },
        wait));
    QCOMPARE(folder.model.view().toast()->message,
             QString("This photo couldn\u2019t be added to the timeline"));
    QCOMPARE(folder.changes().undoStack().size(), 1);
}

// A file's sound lands at the time, kept before the timeline's last tenth of a second, and is
// selected; a file without sound says so; anything else is ignored and not gathered.
void TestInsertMedia::addsAFilesSound() {
    ReadingFolder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}});
    const QString song = fixtures::sharedMedia("song.m4a");
    folder.video()->seek(10);
    const struct {
        QString file;
        std::optional<double> at;
        double start;
    } cases[] = {{song, std::nullopt, 9.9}, {song, -3, 0}, {folder.a, 4, 4}};
    for (const auto& row : cases) {
        const qsizetype steps = folder.changes().undoStack().size();
        folder.editing().addAudio(row.file, row.at);
        QVERIFY(folder.stepsReach(steps + 1));
        const AudioClip clip = folder.video()->edit().audio.last();
        QCOMPARE(clip.url, row.file);
        QVERIFY(qAbs(clip.start - row.start) < 1e-9);
        QVERIFY(!clip.detached);
        QCOMPARE(folder.video()->selectedAudio(), std::optional(clip.id));
        QCOMPARE(folder.undoName(), QString("Add Audio"));
    }

    folder.editing().addAudio(folder.b);
    QVERIFY(QTest::qWaitFor([&] { return folder.model.view().toast().has_value(); }, wait));
    QCOMPARE(folder.model.view().toast()->message,
             QString("This file has no sound that can be added"));
    const QString text = folder.dir.filePath("notes.txt");
    fixtures::writeFile(text, "hello");
    folder.editing().addAudio(text);
    // The video itself is the project's, not one of its media.
    QCOMPARE(folder.project().media, (QStringList{song, folder.b}));
    QCOMPARE(folder.changes().undoStack().size(), 4);
}

// A file that isn't a readable video joins the project and nothing more; a file read for a
// video that is no longer shown is dropped.
void TestInsertMedia::unreadableAndStaleReadsDoNothing() {
    ReadingFolder folder;
    QVERIFY(folder.loaded());
    const QString text = folder.dir.filePath("text.mp4");
    QVERIFY(QFile::copy(fixtures::sharedMedia("text.mp4"), text));
    folder.editing().insertMedia(text);
    folder.editing().insertMedia(folder.b, 1);
    QVERIFY(folder.stepsReach(1));
    QCOMPARE(folder.segments().size(), 3);
    QCOMPARE(folder.project().media, (QStringList{text, folder.b}));

    const int answered = folder.reader->answered;
    folder.editing().insertMedia(folder.b, 1);
    folder.editing().addAudio(fixtures::sharedMedia("song.m4a"));
    QVERIFY(folder.show(folder.b));
    QVERIFY(QTest::qWaitFor([&] { return folder.reader->answered == answered + 2; }, wait));
    QCOMPARE(folder.video()->edit().segments.size(), 1);
    QVERIFY(folder.video()->edit().audio.isEmpty());
    QCOMPARE(folder.changes().undoStack().size(), 1);
    QCOMPARE(folder.beeps.count, 0);
}

MORVANE_TEST_MAIN(TestInsertMedia)
#include "test_insert_media.moc"
