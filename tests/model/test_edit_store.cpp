// Each video's edit kept in a real settings file across stores, as across runs: it comes back
// onto the file it was made on and no other, goes when the edit is back to the whole file, follows
// a moved file, and what can't be read is kept as it was without costing the rest.
#include "model/edit_store.h"
#include "platform/settings.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A video and a song beside it, and a settings file of their own.
struct Folder {
    QTemporaryDir dir;
    QString video = dir.filePath("v.mp4"), song = dir.filePath("song.m4a");
    Settings settings{dir.filePath("Morvane.conf")};

    Folder() {
        fixtures::writeFile(video, "a video");
        fixtures::writeFile(song, "a song");
    }
    FileStamp stamp() const { return *FileStamp::of(video); }
    // What a store made now gives back for the video as it is.
    std::optional<EditState> reopened() {
        EditStore store(settings);
        return store.opened(video, stamp());
    }
    void store(const EditState& edit, double duration = 10) {
        EditStore store(settings);
        store.opened(video, stamp());
        store.put(video, edit, duration);
    }
    QJsonObject stored() const { return settings.json(EditStore::key).toObject(); }
};

// Split, the second piece first, a piece of another file trimmed up to its length as kept before
// files were stamped, one stamped and a photo's still movie, music with fades at half volume, the
// video's own sound detached onto the lane.
EditState edited(const Folder& folder) {
    EditState edit;
    Segment stamped{folder.dir.filePath("other.mp4"), {0, 1}, 6.0};
    stamped.stamp = FileStamp{4096, 1'700'000'000'123};
    Segment still{folder.dir.filePath("c-3ij4032qvzk23.mov"), {0, 3}, 3.0};
    still.stamp = FileStamp{2048, 1'700'000'000'000};
    still.photo = folder.dir.filePath("c.jpg");
    edit.segments = {Segment{std::nullopt, {4, 7.5}}, Segment{std::nullopt, {0, 4}},
                     Segment{folder.dir.filePath("other.mp4"), {1, 2.25}, 6.0}, stamped, still};
    AudioClip music{folder.song, {0.5, 8}, 1.5, 0.5f, 2, 1.25};
    music.stamp = FileStamp{8, 1'600'000'000'000};
    edit.audio = {music, AudioClip{folder.video, {4, 7.5}, 0, 1, 0, 0, true}};
    edit.videoAudioMuted = true;
    edit.audioTrackOff = true;
    return edit;
}

// Ids are made anew on each read.
EditState withoutIds(EditState edit) {
    for (Segment& segment : edit.segments)
        segment.id = {};
    for (AudioClip& clip : edit.audio)
        clip.id = {};
    return edit;
}

QJsonObject entryOf(const Folder& folder, qint64 used = QDateTime::currentMSecsSinceEpoch()) {
    StoredEdit entry{edited(folder), folder.stamp(), 10, used};
    return entry.toJson();
}

} // namespace

class TestEditStore : public QObject {
    Q_OBJECT
private slots:
    void anEditComesBackOntoItsFile();
    void aChangedFileDropsItsEdit();
    void anEditBackToTheWholeFileGoes();
    void aMovedFileTakesItsEdit();
    void aDamagedValueIsSetAsideAsStored_data();
    void aDamagedValueIsSetAsideAsStored();
    void aBadEntryCostsNoOther();
    void editsUnusedForNinetyDaysAreSwept();
};

void TestEditStore::anEditComesBackOntoItsFile() {
    Folder folder;
    const EditState edit = edited(folder);
    folder.store(edit);
    const std::optional<EditState> back = folder.reopened();
    QVERIFY(back);
    QCOMPARE(withoutIds(*back), withoutIds(edit));
    QVERIFY(back->segments.first().id != edit.segments.first().id);
    // Opened again, it is still there; a video with no edit gives none.
    QVERIFY(folder.reopened());
    EditStore store(folder.settings);
    QCOMPARE(store.opened(folder.song, *FileStamp::of(folder.song)), std::nullopt);
}

// Rewritten with another length, or only touched, the file is another picture: its edit is
// dropped from the settings, not just left unapplied. A missing file keeps its edit through
// saves until it is back.
void TestEditStore::aChangedFileDropsItsEdit() {
    Folder folder;
    folder.store(edited(folder));
    const QString away = folder.dir.filePath("away.mp4");
    QVERIFY(QFile::rename(folder.video, away));
    {
        EditStore store(folder.settings);
        store.opened(folder.song, *FileStamp::of(folder.song));
        store.put(folder.song, edited(folder), 10);
    }
    QVERIFY(folder.stored().contains(folder.video));
    QVERIFY(QFile::rename(away, folder.video));
    QVERIFY(folder.reopened());

    fixtures::writeFile(folder.video, "another video");
    QCOMPARE(folder.reopened(), std::nullopt);
    QVERIFY(!folder.stored().contains(folder.video));

    folder.store(edited(folder));
    QFile file(folder.video);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(1),
                             QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(folder.reopened(), std::nullopt);
    QVERIFY(!folder.stored().contains(folder.video));
}

// Reverted, and edited before the file was looked at: the first goes, the second waits for the
// file's stamp and is then kept.
void TestEditStore::anEditBackToTheWholeFileGoes() {
    Folder folder;
    folder.store(edited(folder));
    {
        EditStore store(folder.settings);
        store.opened(folder.video, folder.stamp());
        store.put(folder.video, EditState::whole(10), 10);
    }
    QVERIFY(!folder.settings.contains(EditStore::key));
    {
        EditStore store(folder.settings);
        store.put(folder.video, edited(folder), 10);
        store.put(folder.video, EditState::whole(10), 0);
        store.put(folder.video, edited(folder), 0);
        QCOMPARE(store.opened(folder.video, folder.stamp()), std::nullopt);
    }
    QVERIFY(folder.reopened());
}

void TestEditStore::aMovedFileTakesItsEdit() {
    Folder folder;
    folder.store(edited(folder));
    const QString moved = folder.dir.filePath("trip/v.mp4");
    {
        EditStore store(folder.settings);
        store.moved(folder.video, moved);
    }
    QVERIFY(QDir().mkpath(folder.dir.filePath("trip")));
    QVERIFY(QFile::rename(folder.video, moved));
    EditStore store(folder.settings);
    const std::optional<EditState> back = store.opened(moved, *FileStamp::of(moved));
    QVERIFY(back);
    // The video's own sound on the lane names the file where it is now.
    QCOMPARE(back->audio.last().url, moved);
    QVERIFY(!folder.stored().contains(folder.video));
}

void TestEditStore::aDamagedValueIsSetAsideAsStored_data() {
    QTest::addColumn<QVariant>("damaged");
    QTest::newRow("not JSON") << QVariant("{\"/v.mp4\": [");
    QTest::newRow("a JSON list") << QVariant("[1, 2]");
    QTest::newRow("a list of texts") << QVariant(QStringList{"a", "b"});
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02"));
    QTest::newRow("a number") << QVariant(7);
}

// Left as it is while nothing is edited; the first save keeps it aside, as it was, and only once.
void TestEditStore::aDamagedValueIsSetAsideAsStored() {
    QFETCH(QVariant, damaged);
    Folder folder;
    folder.settings.setValue(EditStore::key, damaged);
    folder.settings.sync();
    QCOMPARE(folder.reopened(), std::nullopt);
    QCOMPARE(folder.settings.value(EditStore::key), damaged);

    folder.store(edited(folder));
    Settings read(folder.settings.filePath());
    QCOMPARE(read.value(EditStore::unreadableKey), damaged);
    QVERIFY(folder.reopened());
    folder.settings.remove(EditStore::unreadableKey);
    folder.store(edited(folder));
    QVERIFY(!folder.settings.contains(EditStore::unreadableKey));
}

// An entry that can't be read, one whose video or piece climbs above the root once cleaned, or
// whose piece has a size without a modification time: each is ignored, written back as it was,
// and the edit beside them still comes back. A path that cleans within the root counts as the
// path it cleans to.
void TestEditStore::aBadEntryCostsNoOther() {
    Folder folder;
    QJsonObject climbing = entryOf(folder);
    QJsonArray segments = climbing.value("segments").toArray();
    segments.append(QJsonObject{{"file", "/p/../../etc/hostname"}, {"start", 0}, {"end", 1}});
    climbing.insert("segments", segments);
    QJsonObject noSize = entryOf(folder);
    noSize.remove("size");
    QJsonObject halfStamped = entryOf(folder);
    QJsonArray pieces = halfStamped.value("segments").toArray();
    pieces.append(QJsonObject{{"file", "/a/other.mp4"}, {"start", 0}, {"end", 1}, {"size", 9}});
    halfStamped.insert("segments", pieces);
    const QJsonObject bad{
        {"/a/climbing.mp4", climbing},        {"/p/../../etc/hostname", entryOf(folder)},
        {"relative/v.mp4", entryOf(folder)},  {"/a/no-size.mp4", noSize},
        {"/a/half-stamped.mp4", halfStamped}, {"/a/text.mp4", "an edit"}};
    QJsonObject stored = bad;
    const QString roundabout = folder.dir.path() + "/x/../v.mp4";
    stored.insert(roundabout, entryOf(folder));
    folder.settings.setJson(EditStore::key, stored);

    QVERIFY(folder.reopened());
    folder.store(edited(folder));
    const QJsonObject written = folder.stored();
    for (auto entry = bad.constBegin(); entry != bad.constEnd(); ++entry)
        QCOMPARE(written.value(entry.key()), entry.value());
    QVERIFY(written.contains(folder.video));
    QVERIFY(!written.contains(roundabout));
    QVERIFY(!folder.settings.contains(EditStore::unreadableKey));
}

// Swept when read, written back without it; one used just within the time stays.
void TestEditStore::editsUnusedForNinetyDaysAreSwept() {
    Folder folder;
    const qint64 day = 24 * 60 * 60 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString recent = folder.dir.filePath("recent.mp4");
    folder.settings.setJson(EditStore::key,
                            QJsonObject{{folder.video, entryOf(folder, now - 91 * day)},
                                        {recent, entryOf(folder, now - 89 * day)}});
    {
        EditStore store(folder.settings);
        QCOMPARE(store.opened(folder.video, folder.stamp()), std::nullopt);
    }
    QCOMPARE(folder.stored().keys(), QStringList{recent});
}

MORVANE_TEST_MAIN(TestEditStore)
#include "test_edit_store.moc"
