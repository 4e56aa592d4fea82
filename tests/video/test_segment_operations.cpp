// The segment operations on the open video's edit, on the real controller over generated clips:
// where a split, a paste and a move land, what each refuses and how (a beep or silence), which
// segment ends up selected, and that each accepted operation is one named step undo takes back.
#include "edited_folder.h"
#include "model/files.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "video/clip_exporter.h"

using namespace editedfolder;

class TestSegmentOperations : public QObject {
    Q_OBJECT
private slots:
    void splitsAwayFromEdges();
    void splitKeepsAnotherFilesLimit();
    void splitIsOnTheFrameShown();
    void deleteKeepsTheLastSegment();
    void movesAndPlaces();
    void trimsWithinTheFile();
    void pastesAcrossVideos();
    void pastesBesideOrInside();
    void cutOfTheOnlySegmentStillCopies();
    void eachOperationIsOneStep();
};

// A piece this close to either end of the segment is too short to leave.
void TestSegmentOperations::splitsAwayFromEdges() {
    Folder folder;
    QVERIFY(folder.loaded());
    const struct {
        double at;
        bool splits;
    } cases[] = {{0.05, false}, {0.1, false}, {0.11, true}, {1.0, true},
                 {1.89, true},  {1.9, false}, {1.95, false}};
    for (const auto& row : cases) {
        const int beeps = folder.beeps.count;
        folder.video()->seek(row.at);
        folder.editing().splitAtPlayhead();
        QCOMPARE(folder.segments().size(), row.splits ? 2 : 1);
        QCOMPARE(folder.beeps.count, beeps + (row.splits ? 0 : 1));
        // A refused split leaves the editor closed; a split opens it.
        QCOMPARE(folder.editing().isEditingVideo(), row.splits);
        if (!row.splits)
            continue;
        QCOMPARE(folder.segments().at(0).source, (TimeRange{0, row.at}));
        QCOMPARE(folder.segments().at(1).source.start, row.at);
        QCOMPARE(folder.undoName(), QString("Split"));
        folder.changes().undo();
        folder.editing().setEditingVideo(false);
    }

    // On the boundary of two segments the time is the later one's start.
    folder.cutInto({{0, 1}, {1, 2}});
    folder.video()->seek(1);
    const int beeps = folder.beeps.count;
    folder.editing().splitAtPlayhead();
    QCOMPARE(folder.beeps.count, beeps + 1);
    QCOMPARE(folder.segments().size(), 2);
}

// A seek a little before a frame shows that frame: once it is on screen, a split lands on its
// start, and a clip of the piece after it is named from there.
void TestSegmentOperations::splitIsOnTheFrameShown() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.video()->seek(0.9943);
    QTRY_COMPARE_WITH_TIMEOUT(folder.video()->playhead(), 1.0, wait);
    folder.editing().splitAtPlayhead();
    QCOMPARE(folder.segments().size(), 2);
    QCOMPARE(folder.segments().at(0).source, (TimeRange{0, 1}));
    QCOMPARE(ClipExporter::label(folder.segments().at(1).source), QString("0.01\u20130.02"));
}

// Both halves of another file's piece play that file and may grow to its length; the first
// keeps the id, so a selected piece stays selected.
void TestSegmentOperations::splitKeepsAnotherFilesLimit() {
    Folder folder;
    QVERIFY(folder.loaded());
    EditState edit = folder.video()->edit();
    const Segment other{folder.b, {0.5, 2}, 2};
    edit.segments = {other};
    folder.editing().commitEdit(edit, "Pieces");
    folder.editing().selectSegment(other.id);
    folder.video()->seek(1);
    folder.editing().splitAtPlayhead();
    const QList<Segment> halves = folder.segments();
    QCOMPARE(halves.size(), 2);
    QCOMPARE(halves.at(0), (Segment{folder.b, {0.5, 1.5}, 2, other.id}));
    QCOMPARE(halves.at(1).url, std::optional(folder.b));
    QCOMPARE(halves.at(1).limit, std::optional(2.0));
    QCOMPARE(halves.at(1).source, (TimeRange{1.5, 2}));
    QVERIFY(halves.at(1).id != other.id);
    QCOMPARE(folder.video()->selectedSegment(), std::optional(other.id));
}

void TestSegmentOperations::deleteKeepsTheLastSegment() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0, 1}, {1, 2}});
    const QList<Segment> two = folder.segments();
    folder.editing().selectSegment(two.at(1).id);

    folder.editing().deleteSegment(QUuid::createUuid());
    QCOMPARE(folder.beeps.count, 1);
    folder.editing().deleteSegment();
    QCOMPARE(folder.segments(), QList<Segment>{two.at(0)});
    QVERIFY(!folder.video()->selectedSegment());
    QCOMPARE(folder.undoName(), QString("Delete"));
    // The last one stays, and with nothing selected there is nothing to delete.
    folder.editing().deleteSegment(two.at(0).id);
    folder.editing().deleteSegment();
    QCOMPARE(folder.beeps.count, 3);
    QCOMPARE(folder.segments().size(), 1);
    folder.changes().undo();
    QCOMPARE(folder.segments(), two);
}

// Indices count places among the other segments; out-of-range ones go to either end. A move
// that changes nothing still selects what it was about.
void TestSegmentOperations::movesAndPlaces() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0, 0.5}, {0.5, 1}, {1, 2}});
    const QList<Segment> start = folder.segments();
    const Segment& first = start.at(0);
    const Segment& last = start.at(2);

    folder.editing().moveSegment(first.id, 99, false);
    QCOMPARE(folder.segments(), (QList<Segment>{start.at(1), last, first}));
    QCOMPARE(folder.undoName(), QString("Move Segment"));
    folder.editing().moveSegment(first.id, -4, false);
    QCOMPARE(folder.segments(), start);

    folder.editing().selectSegment(std::nullopt);
    const int beeps = folder.beeps.count;
    folder.editing().placeSegment(last.id, false, false);
    QCOMPARE(folder.beeps.count, beeps + 1);
    QCOMPARE(folder.segments(), start);
    QCOMPARE(folder.video()->selectedSegment(), std::optional(last.id));

    folder.editing().placeSegment(first.id, false, true);
    const QList<Segment> copied = folder.segments();
    QCOMPARE(copied.size(), 4);
    QCOMPARE(copied.mid(0, 3), start);
    QCOMPARE(copied.at(3).source, first.source);
    QVERIFY(copied.at(3).id != first.id);
    QCOMPARE(folder.video()->selectedSegment(), std::optional(copied.at(3).id));
    QCOMPARE(folder.undoName(), QString("Copy Segment"));

    // Without a target nothing happens, not even a beep.
    folder.editing().selectSegment(std::nullopt);
    folder.editing().placeSegment(std::nullopt, true, false);
    folder.editing().duplicateSegment();
    folder.editing().moveSegment(QUuid::createUuid(), 0, false);
    QCOMPARE(folder.beeps.count, beeps + 1);
    QCOMPARE(folder.segments(), copied);

    folder.editing().duplicateSegment(start.at(1).id);
    QCOMPARE(folder.segments().at(2).source, start.at(1).source);
    QCOMPARE(folder.video()->selectedSegment(), std::optional(folder.segments().at(2).id));
    QCOMPARE(folder.undoName(), QString("Duplicate"));
}

// A trim stays within the file the piece plays, never shorter than 0.1 s.
void TestSegmentOperations::trimsWithinTheFile() {
    Folder folder;
    QVERIFY(folder.loaded());
    const double length = folder.video()->sourceDuration();
    EditState edit = folder.video()->edit();
    const Segment own{std::nullopt, {0, 1}};
    const Segment other{folder.b, {0, 1}, 1.5};
    edit.segments = {own, other};
    folder.editing().commitEdit(edit, "Pieces");

    const struct {
        const Segment& segment;
        TimeRange asked;
        std::optional<TimeRange> trimmed;
    } cases[] = {
        {own, {0.5, 100}, TimeRange{0.5, length}}, {other, {0.2, 100}, TimeRange{0.2, 1.5}},
        {own, {-3, 0.5}, TimeRange{0, 0.5}},       {own, {0.5, 0.59}, std::nullopt},
        {other, {1.45, 3}, std::nullopt},          {own, {qQNaN(), qQNaN()}, std::nullopt},
    };
    for (const auto& row : cases) {
        const EditState before = folder.video()->edit();
        QCOMPARE(folder.editing().trimSegment(row.segment.id, row.asked), row.trimmed.has_value());
        if (!row.trimmed) {
            QCOMPARE(folder.video()->edit(), before);
            continue;
        }
        const QList<Segment> now = folder.segments();
        const Segment& trimmed = now.at(row.segment.id == own.id ? 0 : 1);
        QCOMPARE(trimmed.source, *row.trimmed);
        QCOMPARE(trimmed.limit, row.segment.limit);
        QCOMPARE(folder.video()->selectedSegment(), std::optional(row.segment.id));
        QCOMPARE(folder.undoName(), QString("Trim"));
    }
    QVERIFY(!folder.editing().trimSegment(QUuid::createUuid(), {0, 1}));
    QCOMPARE(folder.beeps.count, 0);
}

// A copied piece names its file, so it plays the same in another video's edit, and again as a
// plain piece back in its own; it follows its file through a rename.
void TestSegmentOperations::pastesAcrossVideos() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0.5, 1.5}});
    const Segment piece = folder.segments().first();
    folder.editing().selectSegment(piece.id);
    folder.editing().copySegment();
    QVERIFY(folder.model.view().toast());
    QCOMPARE(folder.model.view().toast()->message,
             QString("Copied 0:01 \u00b7 Ctrl+V puts it at the playhead"));

    QVERIFY(folder.show(folder.b));
    folder.video()->seek(0);
    folder.editing().pasteSegment();
    QList<Segment> pasted = folder.segments();
    QCOMPARE(pasted.size(), 2);
    QCOMPARE(pasted.first().url, std::optional(folder.a));
    QCOMPARE(pasted.first().source, piece.source);
    QCOMPARE(pasted.first().limit, std::optional(folder.video()->sourceDuration()));
    QCOMPARE(folder.video()->selectedSegment(), std::optional(pasted.first().id));
    QCOMPARE(folder.undoName(), QString("Paste"));

    // Renamed, the copy and the step follow the file: undo and redo still play it.
    const QString renamed = folder.dir.filePath("renamed.mp4");
    folder.model.files().rename(folder.a, "renamed.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(renamed), wait);
    QVERIFY(folder.show(folder.b));
    QCOMPARE(folder.segments().first().url, std::optional(renamed));
    folder.editing().pasteSegment();
    QCOMPARE(folder.segments().first().url, std::optional(renamed));

    QVERIFY(folder.show(renamed));
    folder.video()->seek(folder.video()->duration());
    folder.editing().pasteSegment();
    const QList<Segment> back = folder.segments();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.last().url, std::nullopt);
    QCOMPARE(back.last().limit, std::nullopt);
    QCOMPARE(back.last().source, piece.source);
}

void TestSegmentOperations::pastesBesideOrInside() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0, 1}, {1, 2}});
    const QList<Segment> two = folder.segments();
    folder.editing().selectSegment(two.at(0).id);
    folder.editing().copySegment();

    const struct {
        double at;
        QList<TimeRange> pieces;
    } cases[] = {
        {1.04, {{0, 1}, {0, 1}, {1, 2}}},
        {0.96, {{0, 1}, {0, 1}, {1, 2}}},
        {1.5, {{0, 1}, {1, 1.5}, {0, 1}, {1.5, 2}}},
        {2, {{0, 1}, {1, 2}, {0, 1}}},
    };
    for (const auto& row : cases) {
        folder.video()->seek(row.at);
        folder.editing().pasteSegment();
        QList<TimeRange> pieces;
        for (const Segment& segment : folder.segments())
            pieces.append(segment.source);
        QCOMPARE(pieces, row.pieces);
        const int pastedAt = int(row.pieces.indexOf(TimeRange{0, 1}, 1));
        QCOMPARE(folder.video()->selectedSegment(),
                 std::optional(folder.segments().at(pastedAt).id));
        // The cut segment keeps its id for its first part.
        QCOMPARE(folder.segments().first().id, two.first().id);
        folder.changes().undo();
        QCOMPARE(folder.segments(), two);
    }
}

void TestSegmentOperations::cutOfTheOnlySegmentStillCopies() {
    Folder folder;
    QVERIFY(folder.loaded());
    const QList<Segment> only = folder.segments();
    folder.editing().selectSegment(only.first().id);
    folder.editing().cutSegment();
    QCOMPARE(folder.beeps.count, 1);
    QCOMPARE(folder.segments(), only);
    QVERIFY(folder.model.changes().undoStack().isEmpty());
    QCOMPARE(folder.editing().copiedSegment()->url, std::optional(folder.a));
    folder.video()->seek(1);
    folder.editing().pasteSegment();
    QCOMPARE(folder.segments().size(), 3);
}

// Each accepted operation records exactly one step with its name, and undo brings back the edit
// as it was, ids included.
void TestSegmentOperations::eachOperationIsOneStep() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.cutInto({{0, 1}, {1, 2}});
    const QUuid first = folder.segments().at(0).id;
    folder.editing().selectSegment(first);
    folder.editing().copySegment();
    VideoEditing& editing = folder.editing();
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"Split", [&] { folder.video()->seek(0.5), editing.splitAtPlayhead(); }},
        {"Delete", [&] { editing.deleteSegment(first); }},
        {"Duplicate", [&] { editing.duplicateSegment(first); }},
        {"Move Segment", [&] { editing.moveSegment(first, 1, false); }},
        {"Copy Segment", [&] { editing.placeSegment(first, true, true); }},
        {"Trim",
         [&] {
             (void)editing.trimSegment(first, {0.2, 0.8});
         }},
        {"Paste", [&] { folder.video()->seek(1.5), editing.pasteSegment(); }},
        {"Delete", [&] { editing.selectSegment(first), editing.cutSegment(); }},
    };
    for (const auto& [name, operation] : operations) {
        const EditState before = folder.video()->edit();
        const qsizetype steps = folder.changes().undoStack().size();
        operation();
        QCOMPARE(folder.changes().undoStack().size(), steps + 1);
        QCOMPARE(folder.undoName(), QString(name));
        folder.changes().undo();
        QCOMPARE(folder.video()->edit().segments, before.segments);
    }
    QCOMPARE(folder.beeps.count, 0);
}

MORVANE_TEST_MAIN(TestSegmentOperations)
#include "test_segment_operations.moc"
