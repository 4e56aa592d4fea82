#include "media/media_file.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

class TestMediaFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensLocalMedia_data();
    void opensLocalMedia();
    void refusesAnythingElse_data();
    void refusesAnythingElse();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestMediaFile::initTestCase() {
    const QStringList video{"-f",       "lavfi",  "-i", "testsrc=s=160x120:r=30:d=1",
                            "-pix_fmt", "yuv420p"};
    fixtures::writeWithFfmpeg(path("clip.mp4"), video + QStringList{"-c:v", "libx264"});
    fixtures::writeWithFfmpeg(path("clip.mov"), video + QStringList{"-c:v", "libx264"});
    fixtures::writeWithFfmpeg(path("segment.ts"),
                              video + QStringList{"-c:v", "libx264", "-f", "mpegts"});
    const QStringList tone{"-f", "lavfi", "-i", "sine=d=1"};
    fixtures::writeWithFfmpeg(path("song.m4a"), tone + QStringList{"-c:a", "aac"});
    fixtures::writeWithFfmpeg(path("song.mp3"), tone + QStringList{"-c:a", "libmp3lame"});
    fixtures::writeWithFfmpeg(path("song.wav"), tone);
}

void TestMediaFile::opensLocalMedia_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"clip.mp4", "clip.mov", "song.m4a", "song.mp3", "song.wav"})
        QTest::newRow(name) << name;
}

void TestMediaFile::opensLocalMedia() {
    QFETCH(QString, name);
    const Result<MediaFile> file = MediaFile::open(path(name));
    QVERIFY2(file.ok(), file.ok() ? "" : qPrintable(file.error().message()));
    QVERIFY(file->format());
}

void TestMediaFile::refusesAnythingElse_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    const int media = static_cast<int>(Error::Kind::media);
    // A playlist would make FFmpeg read the segment it names: another file than the one asked.
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" +
                                QFile::encodeName(path("segment.ts")) + "\n#EXT-X-ENDLIST\n";
    QTest::newRow("playlist named as a video") << "playlist.mp4" << playlist << media;
    QTest::newRow("transport stream named as a video")
        << "stream.mp4" << fixtures::readFile(path("segment.ts")) << media;
    QTest::newRow("text named as a video") << "notes.mov" << QByteArray("just words") << media;
    QTest::newRow("photo named as a video")
        << "photo.mp4" << fixtures::jpegBytes(fixtures::paintedImage(32, 32)) << media;
    QTest::newRow("folder named as a video") << "folder.mp4" << QByteArray() << media;
    QTest::newRow("fifo named as a video") << "fifo.mp4" << QByteArray() << media;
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

MORVANE_TEST_MAIN(TestMediaFile)
#include "test_media_file.moc"
