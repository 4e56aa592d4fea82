// Clip files in a destination: names, records, and deleting only unchanged clips.
#include "core/selection_store.h"
#include "store_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

using namespace storefixtures;

// Exercises the clip side of SelectionStore against real files: picking a free name, recording a
// clip, refusing bad records and deleting. Qt Test calls init before each data row, so a row
// starts in an empty temporary folder and nothing carries over from the one before. The tests act
// through a store built on the source folder and the destination, then mostly read the clips file
// and the folder directly, so that what reached the disk is checked and not just what the store
// returned. Records written straight to the clips file stand for clips made from another source
// folder sharing the destination.
class TestSelectionStoreClips : public QObject {
    Q_OBJECT
private slots:
    void init();
    void clipNames_data();
    void clipNames();
    void clipDestinationNeedsAPlainFolder();
    void longVideoNameIsCutToFit_data();
    void longVideoNameIsCutToFit();
    void recordingReplacesByFileName();
    void unreadableRecordsAreNotWritten_data();
    void unreadableRecordsAreNotWritten();
    void deleteTrashesOnlyUnchangedClips_data();
    void deleteTrashesOnlyUnchangedClips();

private:
    ClipRecord clip(const QString& fileName, const QByteArray& content,
                    const std::optional<QString>& folder = std::nullopt) const;

    // Owns everything on disk for the current row: replacing the pointer in init destroys the
    // previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Lies inside m_folder and is deliberately not created by init, so tests can see the store
    // make it or put a plain file in its place.
    QString m_dest;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

// m_dir has to be set first, since path() dereferences it.
void TestSelectionStoreClips::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = path("videos");
    m_dest = path("videos/Liked");
    fixtures::makeFolder(m_folder);
}

// Writes the file and returns a record whose digest matches it, but does not record it. Without a
// folder, sourceFolder stays unset and recordClip has to fill it in.
ClipRecord TestSelectionStoreClips::clip(const QString& fileName, const QByteArray& content,
                                         const std::optional<QString>& folder) const {
    fixtures::writeFile(m_dest + "/" + fileName, content);
    return {"v.mp4", 1, 2.5, fileName, sha256(content), folder};
}

void TestSelectionStoreClips::clipNames_data() {
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("label");
    // An entry "name->target" stands for a symbolic link, any other for an ordinary file.
    QTest::addColumn<QStringList>("occupants");
    QTest::addColumn<QString>("expected");
    QTest::newRow("time range") << "clip.mp4"
                                << "0:05" << QStringList{} << "clip (0.05).mp4";
    QTest::newRow("no extension") << "take1"
                                  << "2:10" << QStringList{} << "take1 (2.10).mov";
    // Colons become dots in both the name and the label, and the slash between two times becomes a
    // dash, so "1:00/2:00" gives "1.00-2.00".
    QTest::newRow("colon in the name, extension kept")
        << "a:b.MP4"
        << "1:00/2:00" << QStringList{} << "a.b (1.00-2.00).MP4";
    QTest::newRow("edited video") << "clip.mp4"
                                  << "edited" << QStringList{} << "clip (edited).mp4";
    QTest::newRow("taken") << "clip.mp4"
                           << "0:05" << QStringList{"clip (0.05).mp4"} << "clip (0.05) 2.mp4";
    // The link's target does not exist, so a check that follows links would call the name free and
    // give number 2 again instead of 3.
    QTest::newRow("taken twice, once by a dangling link")
        << "clip.mp4"
        << "0:05" << QStringList{"clip (0.05).mp4", "clip (0.05) 2.mp4->gone"}
        << "clip (0.05) 3.mp4";
}

void TestSelectionStoreClips::clipNames() {
    QFETCH(QString, video);
    QFETCH(QString, label);
    QFETCH(QStringList, occupants);
    QFETCH(QString, expected);
    for (const QString& occupant : occupants) {
        if (occupant.contains("->"))
            fixtures::symlinkTo(occupant.section("->", 1),
                                m_dest + "/" + occupant.section("->", 0, 0));
        else
            fixtures::writeFile(m_dest + "/" + occupant);
    }
    // The video itself is never created here; the name is worked out from its path alone.
    const auto name =
        SelectionStore(m_folder, m_dest).clipDestination(m_folder + "/" + video, label);
    QVERIFY(name);
    QCOMPARE(*name, m_dest + "/" + expected);
    // The destination is made when missing; nothing is written at the name.
    QVERIFY(QFileInfo(m_dest).isDir());
    QVERIFY(!SelectionStore::occupied(*name));
}

void TestSelectionStoreClips::clipDestinationNeedsAPlainFolder() {
    SelectionStore store(m_folder, m_dest);
    fixtures::writeFile(m_dest, "a file");
    const auto name = store.clipDestination(m_folder + "/v.mp4", "0:05");
    QVERIFY(!name);
    QVERIFY(name.error().is(GalleryError::invalidSelectionFolder));
}

void TestSelectionStoreClips::longVideoNameIsCutToFit_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("labelled");
    QTest::newRow("time range") << "0:05\u20130:07"
                                << " (0.05\u20130.07)";
    QTest::newRow("edited") << "edited"
                            << " (edited)";
}

// A video name of 250 bytes in two-byte characters: each clip's name is cut between two of them
// to fit, keeps its label, its number and its extension, and can be made.
void TestSelectionStoreClips::longVideoNameIsCutToFit() {
    QFETCH(QString, label);
    QFETCH(QString, labelled);
    // 1 + 122 * 2 + 1 bytes make 246, and ".mp4" makes 250. The leading one-byte letter puts the
    // two-byte characters at odd offsets, so a cut at an even byte count would split one.
    const QString stem = 'a' + QString(122, QChar(0xe9)) + 'b';
    QCOMPARE((stem + ".mp4").toUtf8().size(), 250);
    SelectionStore store(m_folder, m_dest);
    for (const QString& number : {QString(), QString(" 2"), QString(" 3")}) {
        const Result<QString> made = store.clipDestination(m_folder + '/' + stem + ".mp4", label);
        QVERIFY(made);
        const QString name = QFileInfo(*made).fileName();
        const QString tail = labelled + number + ".mp4";
        QVERIFY2(name.endsWith(tail), qPrintable(name));
        // What remains in front of the tail must be an unaltered beginning of the video's name.
        QVERIFY(stem.startsWith(name.chopped(tail.size())));
        // At most one byte short: never half a character.
        QVERIFY(name.toUtf8().size() <= 255 && name.toUtf8().size() >= 254);
        // Occupies the name, so the next round has to move on to the next number.
        fixtures::writeFile(*made);
    }
}

void TestSelectionStoreClips::recordingReplacesByFileName() {
    SelectionStore store(m_folder, m_dest);
    const ClipRecord theirs = clip("theirs.mp4", "theirs", path("elsewhere"));
    fixtures::makeFolder(path("elsewhere"));
    // Bypasses recordClip, so the record keeps its foreign source folder.
    writeClips(m_dest, {theirs});
    const ClipRecord first = clip("first.mp4", "first");
    const ClipRecord second = clip("second.mp4", "second");
    const ClipRecord vanishing = clip("vanishing.mp4", "vanishing");
    for (const ClipRecord& c : {first, second, vanishing})
        QVERIFY(store.recordClip(c));
    // The record was passed in without a folder; the store filled in its own.
    QCOMPARE(clipsOnDisk(m_dest).at(1).sourceFolder, m_folder);

    // The next recordClip is expected to drop this record, because its file is gone.
    QFile::remove(m_dest + "/vanishing.mp4");
    ClipRecord replacement = first;
    replacement.end = 9;
    QVERIFY(store.recordClip(replacement));

    QStringList files;
    for (const ClipRecord& c : clipsOnDisk(m_dest))
        files.append(c.fileName);
    // The replaced record moves to the end instead of keeping its place, and the other folder's
    // record stays first.
    QCOMPARE(files, QStringList({"theirs.mp4", "second.mp4", "first.mp4"}));
    QCOMPARE(clipsOnDisk(m_dest).first(), theirs);
    QCOMPARE(clipsOnDisk(m_dest).last().end, 9.0);
    // The file holds three records, but clips() leaves out the one from the other source folder.
    QCOMPARE(store.clips()->size(), 2);
}

// Each row spoils one field of an otherwise valid record, whose start is always 1 and whose digest
// has 64 characters.
void TestSelectionStoreClips::unreadableRecordsAreNotWritten_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("digestLength");
    QTest::newRow("fileName ..") << ".."
                                 << "v.mp4" << 2.0 << 64;
    QTest::newRow("fileName with /") << "../x.mp4"
                                     << "v.mp4" << 2.0 << 64;
    QTest::newRow("sourceName empty") << "c.mp4"
                                      << "" << 2.0 << 64;
    QTest::newRow("end equals start") << "c.mp4"
                                      << "v.mp4" << 1.0 << 64;
    // Comparisons with NaN are false, so a test for end <= start alone would let it through.
    QTest::newRow("end is not a number") << "c.mp4"
                                         << "v.mp4" << qQNaN() << 64;
    QTest::newRow("digest of 63") << "c.mp4"
                                  << "v.mp4" << 2.0 << 63;
}

// Such a record would make the whole clips file unreadable for every later operation.
void TestSelectionStoreClips::unreadableRecordsAreNotWritten() {
    QFETCH(QString, fileName);
    QFETCH(QString, sourceName);
    QFETCH(double, end);
    QFETCH(int, digestLength);
    SelectionStore store(m_folder, m_dest);
    // Gives the clips file a valid content to compare against after the refusal.
    QVERIFY(store.recordClip(clip("kept.mp4", "kept")));
    fixtures::writeFile(m_dest + "/c.mp4", "c");
    const QByteArray before = fixtures::readFile(clipsFile(m_dest));
    const Status recorded =
        store.recordClip({sourceName, 1, end, fileName, sha256("c").left(digestLength), {}});
    QVERIFY(!recorded);
    QVERIFY(recorded.error().is(GalleryError::invalidManifest));
    QCOMPARE(fixtures::readFile(clipsFile(m_dest)), before);
    QVERIFY(store.clips());
}

// "deleted" means the call succeeds and the record goes; "trashed" means the trash function ran.
// They differ for a file already gone, which counts as success with nothing to trash.
void TestSelectionStoreClips::deleteTrashesOnlyUnchangedClips_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("trashed");
    QTest::newRow("unchanged") << "" << true << true;
    QTest::newRow("edited") << "edit" << false << false;
    QTest::newRow("already gone") << "delete" << true << false;
    QTest::newRow("replaced by a link") << "link" << false << false;
    QTest::newRow("unsafe name") << "unsafe" << false << false;
}

void TestSelectionStoreClips::deleteTrashesOnlyUnchangedClips() {
    QFETCH(QString, change);
    QFETCH(bool, deleted);
    QFETCH(bool, trashed);
    QStringList trashCalls;
    // Counts the calls but still trashes for real, so the later check on the file's presence means
    // something.
    SelectionStore store(m_folder, m_dest, [&](const QString& file) {
        trashCalls.append(file);
        return SelectionStore::defaultTrash()(file);
    });
    fixtures::makeFolder(path("elsewhere"));
    const ClipRecord theirs = clip("c.mp4", "c", path("elsewhere"));
    writeClips(m_dest, {theirs});
    ClipRecord mine = clip("c (2).mp4", "clip");
    QVERIFY(store.recordClip(mine));
    if (change == "edit")
        fixtures::writeFile(m_dest + "/c (2).mp4", "edited");
    if (change == "delete")
        QFile::remove(m_dest + "/c (2).mp4");
    // The link leads to the very same content, so comparing digests through it would find no
    // change; being a link must be enough to refuse.
    if (change == "link") {
        QFile::rename(m_dest + "/c (2).mp4", path("moved.mp4"));
        fixtures::symlinkTo(path("moved.mp4"), m_dest + "/c (2).mp4");
    }
    if (change == "unsafe")
        mine.fileName = "../videos/Liked/c (2).mp4";

    const Status result = store.deleteClip(mine);
    QCOMPARE(result.ok(), deleted);
    if (!deleted)
        QVERIFY(result.error().is(GalleryError::changedCopy));
    QCOMPARE(trashCalls.size(), trashed ? 1 : 0);
    QCOMPARE(SelectionStore::occupied(m_dest + "/c (2).mp4"), !deleted);
    // On success only the other folder's record is left; a refusal keeps both.
    QCOMPARE(clipsOnDisk(m_dest).size(), deleted ? 1 : 2);
    QCOMPARE(clipsOnDisk(m_dest).first(), theirs);
    QCOMPARE(fixtures::readFile(m_dest + "/c.mp4"), QByteArray("c"));
}

MORVANE_TEST_MAIN(TestSelectionStoreClips)
#include "test_selection_store_clips.moc"
