/*
 * Tests what MediaFile::open accepts and what it refuses, and with which error. Accepted files are
 * shared fixtures in common containers; refused ones are made in a temporary folder under names
 * that promise a video, so the content or the kind of entry has to decide, not the extension. A
 * last test checks that a failing read keeps the system's own error code.
 */
#include "media/media_file.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

#include <cerrno>

class TestMediaFile : public QObject {
    Q_OBJECT
private slots:
    void opensLocalMedia_data();
    void opensLocalMedia();
    void refusesAnythingElse_data();
    void refusesAnythingElse();
    void aFileThatCantBeReadIsToldSo();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Shared by all rows and removed with the test object; the refused entries have different
    // names, so rows don't meet each other's files.
    QTemporaryDir m_dir;
};

void TestMediaFile::opensLocalMedia_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"clip.mp4", "clip.mov", "song.m4a", "song.mp3", "song.wav"})
        QTest::newRow(name) << name;
}

void TestMediaFile::opensLocalMedia() {
    QFETCH(QString, name);
    const Result<MediaFile> file = MediaFile::open(fixtures::sharedMedia(name));
    // The error is asked for only when opening failed, as a successful result has none to give.
    QVERIFY2(file.ok(), file.ok() ? "" : qPrintable(file.error().message()));
    QVERIFY(file->format());
}

void TestMediaFile::refusesAnythingElse_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    // Kinds travel through the test table as plain numbers, so a mismatch prints as two integers.
    const int media = static_cast<int>(Error::Kind::media);
    // A playlist would make FFmpeg read the segment it names: another file than the one asked.
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" +
                                QFile::encodeName(fixtures::sharedMedia("segment.ts")) +
                                "\n#EXT-X-ENDLIST\n";
    QTest::newRow("playlist named as a video") << "playlist.mp4" << playlist << media;
    QTest::newRow("transport stream named as a video")
        << "stream.mp4" << fixtures::readFile(fixtures::sharedMedia("segment.ts")) << media;
    QTest::newRow("text named as a video") << "notes.mov" << QByteArray("just words") << media;
    QTest::newRow("photo named as a video")
        << "photo.mp4" << fixtures::jpegBytes(fixtures::paintedImage(32, 32)) << media;
    // Folder, fifo and missing entry all pass empty content: their names are all that tells
    // makeEntry which one to make.
    QTest::newRow("folder named as a video") << "folder.mp4" << QByteArray() << media;
    // Opening a fifo for reading normally waits for a writer, and none comes here: it must be
    // refused without that wait, or the test hangs.
    QTest::newRow("fifo named as a video") << "fifo.mp4" << QByteArray() << media;
    // Has a kind of its own, so a caller can tell an absent file from one that isn't media.
    QTest::newRow("missing") << "missing.mp4" << QByteArray()
                             << static_cast<int>(Error::Kind::noSuchFile);
}

void TestMediaFile::refusesAnythingElse() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    const QString target = path("refused/" + name);
    fixtures::makeEntry(target, content);
    const Result<MediaFile> file = MediaFile::open(target);
    QVERIFY(!file);
    QCOMPARE(static_cast<int>(file.error().kind()), kind);
}

// A regular file whose reads fail (this process's memory, from its unmapped first page): the
// system's error, not a file that isn't media.
void TestMediaFile::aFileThatCantBeReadIsToldSo() {
    const Result<MediaFile> file = MediaFile::open("/proc/self/mem");
    QVERIFY(!file);
    // The code must be the one the read failed with, not a general media error.
    QCOMPARE(file.error().code(), EIO);
    // The message names the file by the last part of its path, in curly quotes, then gives the
    // system's text for EIO.
    QCOMPARE(file.error().message(), "\u201cmem\u201d couldn\u2019t be used: Input/output error.");
}

MORVANE_TEST_MAIN(TestMediaFile)
#include "test_media_file.moc"
