// Photos made into still movies with the real decoder and encoder, read back by the ffprobe
// program: the movie's size and length, the cache's names and reuse, and failures that leave
// nothing behind.
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/clip_exporter_failure.h"
#include "video/still_movie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <vector>

namespace {

// What ffprobe reads of a movie's first picture track and its container.
struct Probed {
    QString codec;
    QString pixelFormat;
    int width = 0;
    int height = 0;
    QString duration;
};

// Runs ffprobe and reads its key=value lines into a map. On a timeout or a non-zero exit it
// returns an empty Probed (no codec, 0 by 0), so the failure shows up as a mismatch in the
// caller's comparisons.
Probed probe(const QString& movie) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,pix_fmt,width,height:format=duration", "-of",
                   "default=noprint_wrappers=1", movie});
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return {};
    QMap<QString, QString> values;
    for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
        // Splits at the first equals sign. The output's last newline leaves an empty piece, where
        // indexOf gives -1, so it is skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)),
                          QString::fromUtf8(line.mid(equals + 1)));
    }
    return {values["codec_name"], values["pix_fmt"], values["width"].toInt(),
            values["height"].toInt(), values["duration"]};
}

void writePhoto(const QString& path, QSize size, int orientation = 0) {
    QVERIFY(fixtures::paintedImage(size.width(), size.height()).save(path, "JPEG"));
    if (orientation)
        fixtures::writeExif(path, orientation);
}

// The folder's entries, hidden ones included.
QStringList entries(const QString& folder) {
    // QDir leaves out a link whose target is missing unless System is asked for;
    // failedMoveLeavesNoTemporary counts on seeing one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Rebuilds a movie's name from outside: the base, a dash, the hash of "path|seconds" and the
// extension. The time is read from the file now, so call it only after the photo has its final
// modification time. With an empty base it gives just the end of the name, from the dash on.
QString expectedName(const QString& photo, const QString& base) {
    const qint64 seconds = QFileInfo(photo).lastModified().toSecsSinceEpoch();
    return base + '-' + StillMovie::hashText((photo + '|' + QString::number(seconds)).toUtf8()) +
           ".mov";
}

} // namespace

// Each test works in a cache folder of its own under one temporary directory, which lets it
// compare the folder's whole contents; photos lie outside those folders.
class TestStillMovie : public QObject {
    Q_OBJECT
private slots:
    void hashIsFnv1a64InBase36();
    void moviesOfPhotos_data();
    void moviesOfPhotos();
    void unchangedPhotoIsMadeOnce();
    void newVersionsAndOtherFoldersGetTheirOwnMovies();
    void longNameIsCutAtACharacter();
    void undecodablePhotoLeavesNothing();
    void failedMoveLeavesNoTemporary();
    void writersAtOnceAllGetTheOneMovie();

private:
    // Makes missing parent folders first, so a name may hold a subfolder, as in "here/IMG_1.jpg".
    QString photo(const QString& name, QSize size = {64, 48}, int orientation = 0) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        writePhoto(path, size, orientation);
        return path;
    }
    // Gives only the path and doesn't create the folder; a test that needs something in it
    // beforehand makes it itself.
    QString cache(const QString& name) { return m_dir.filePath("cache-" + name); }

    QTemporaryDir m_dir;
};

void TestStillMovie::hashIsFnv1a64InBase36() {
    QCOMPARE(StillMovie::hashText("abc"), QString::number(0xe71fa2190541574bULL, 36));
    // The literal pins the digits themselves, lower case included, without going through
    // QString::number.
    QCOMPARE(StillMovie::hashText("abc"), "3ij4032qvzk23");
    QCOMPARE(StillMovie::hashText(""), QString::number(0xcbf29ce484222325ULL, 36));
}

void TestStillMovie::moviesOfPhotos_data() {
    QTest::addColumn<QSize>("photoSize");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("movieSize");
    // 4:2:0 halves the colour planes both ways, so both sides must be even: 1001 becomes 1000 and
    // 667 becomes 666.
    QTest::newRow("odd sides go down to even") << QSize(1001, 667) << 0 << QSize(1000, 666);
    // Rounding 1 down to even would give 0, so 2 is the smallest side.
    QTest::newRow("one pixel wide becomes two") << QSize(1, 40) << 0 << QSize(2, 40);
    // The longer side sets the scale: 1920 / 3000 = 0.64, and 2000 * 0.64 = 1280.
    QTest::newRow("larger than 1920 is scaled") << QSize(3000, 2000) << 0 << QSize(1920, 1280);
    // EXIF orientation 6 is a quarter turn, so width and height change places.
    QTest::newRow("turned upright") << QSize(80, 40) << 6 << QSize(40, 80);
}

// Every movie is H.264 in 4:2:0 for exactly three seconds, at the upright photo's even size.
void TestStillMovie::moviesOfPhotos() {
    QFETCH(QSize, photoSize);
    QFETCH(int, orientation);
    QFETCH(QSize, movieSize);
    const QString path =
        photo(QTest::currentDataTag() + QStringLiteral(".jpg"), photoSize, orientation);
    const Result<QString> movie = StillMovie::movie(path, cache("sizes"));
    QVERIFY2(movie.ok(), movie.ok() ? "" : qPrintable(movie.error().message()));
    const Probed probed = probe(*movie);
    QCOMPARE(probed.codec, "h264");
    QCOMPARE(probed.pixelFormat, "yuv420p");
    QCOMPARE(QSize(probed.width, probed.height), movieSize);
    // ffprobe prints seconds with six decimals, so comparing the text checks the length to the
    // microsecond.
    QCOMPARE(probed.duration, "3.000000");
}

// The movie is named after the photo, its path and its time; asked again, it is found without a
// decode.
void TestStillMovie::unchangedPhotoIsMadeOnce() {
    const QString path = photo("Beach day.jpg");
    const QString folder = cache("once");
    // The count runs on across the tests, so only its growth from here means anything.
    const int decodes = StillMovie::decodeCount();
    const Result<QString> first = StillMovie::movie(path, folder);
    QVERIFY(first.ok());
    QCOMPARE(*first, folder + '/' + expectedName(path, "Beach day"));
    QVERIFY(QFileInfo(*first).isFile());
    const Result<QString> second = StillMovie::movie(path, folder);
    QVERIFY(second.ok());
    QCOMPARE(*second, *first);
    QCOMPARE(StillMovie::decodeCount(), decodes + 1);
    QCOMPARE(entries(folder), QStringList{QFileInfo(*first).fileName()});
}

// Two photos with the same file name share a base, and the hash of the whole path keeps their
// movies apart. A new modification time then gives the first photo another name while its earlier
// movie stays, which makes three entries.
void TestStillMovie::newVersionsAndOtherFoldersGetTheirOwnMovies() {
    const QString folder = cache("versions");
    const QString here = photo("here/IMG_1.jpg");
    const QString there = photo("there/IMG_1.jpg");
    const Result<QString> original = StillMovie::movie(here, folder);
    const Result<QString> elsewhere = StillMovie::movie(there, folder);
    QVERIFY(original.ok() && elsewhere.ok());
    QVERIFY(*elsewhere != *original);

    QFile touched(here);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // The name holds whole seconds, so the time moves by an hour: a change within the same second
    // would give the same name. ReadWrite opens the file without emptying it, so it can still be
    // decoded.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                QFileDevice::FileModificationTime));
    touched.close();
    const Result<QString> edited = StillMovie::movie(here, folder);
    QVERIFY(edited.ok());
    QVERIFY(*edited != *original);
    QVERIFY(QFileInfo(*original).isFile());
    QCOMPARE(entries(folder).size(), 3);
}

// A photo whose name nearly fills the file system's limit: the movie's name is cut, whole
// characters only, to fit with its hash.
void TestStillMovie::longNameIsCutAtACharacter() {
    // In UTF-8 this is 1 + 124 * 2 = 249 bytes, and 253 with ".jpg", which still fits in 255. A
    // dash, the hash and ".mov" in place of ".jpg" would pass that. After the one-byte "a", whole
    // characters end only at odd byte counts.
    const QString base = 'a' + QString(124, QChar(0xe9));
    const QString path = photo(base + ".jpg");
    const Result<QString> movie = StillMovie::movie(path, cache("long"));
    QVERIFY2(movie.ok(), movie.ok() ? "" : qPrintable(movie.error().message()));
    const QString name = QFileInfo(*movie).fileName();
    QVERIFY(name.toUtf8().size() <= 255);
    QVERIFY(QFileInfo(*movie).isFile());
    // Neither the base nor a base-36 hash holds a dash, so the text before the first one is what
    // was kept of the base. The size check below stops a needlessly short cut from passing.
    const QString kept = name.section('-', 0, 0);
    QVERIFY(base.startsWith(kept));
    QVERIFY(kept.size() > 100);
    // The hash still covers the photo's full path, not the cut name.
    QVERIFY(name.endsWith(expectedName(path, {})));
}

void TestStillMovie::undecodablePhotoLeavesNothing() {
    const QString path = m_dir.filePath("not a photo.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Only text.\n");
    file.close();
    const QString folder = cache("undecodable");
    const QString unsupported =
        ClipExporter::Failure{ClipExporter::Failure::Kind::unsupported, std::nullopt}.message();
    const int decodes = StillMovie::decodeCount();
    // The second attempt must fail with the same message as the first, and the failed decodes
    // count too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Result<QString> movie = StillMovie::movie(path, folder);
        QVERIFY(!movie.ok());
        QCOMPARE(movie.error().message(), unsupported);
    }
    // Nothing was kept, so the second call tried again.
    QCOMPARE(StillMovie::decodeCount(), decodes + 2);
    // This holds whether the folder was made and left empty or never made, as entryList gives an
    // empty list for both.
    QVERIFY(entries(folder).isEmpty());
}

// A dangling link where the movie goes can't be written over: the call fails, and the encoded
// temporary goes.
void TestStillMovie::failedMoveLeavesNoTemporary() {
    const QString path = photo("blocked.jpg");
    const QString folder = cache("blocked");
    QVERIFY(QDir().mkpath(folder));
    // The link must bear the exact name the movie will get, so the photo is written first and its
    // time read after.
    const QString name = expectedName(path, "blocked");
    QVERIFY(QFile::link(m_dir.filePath("nowhere"), folder + '/' + name));
    const Result<QString> movie = StillMovie::movie(path, folder);
    QVERIFY(!movie.ok());
    QCOMPARE(entries(folder), QStringList{name});
}

// Writers that race for one photo each encode or find the movie; whoever moves second takes the
// first one's movie, which stays as it is.
void TestStillMovie::writersAtOnceAllGetTheOneMovie() {
    const QString path = photo("race.jpg", {640, 480});
    const QString folder = cache("race");
    // The tasks use path and folder by reference. Both outlive the futures, and the destructor of
    // a future from std::async waits for its task, so a check that returns early can't leave a
    // writer running on dead strings.
    std::vector<std::future<Result<QString>>> writers;
    for (int i = 0; i < 4; ++i)
        writers.push_back(
            std::async(std::launch::async, [&] { return StillMovie::movie(path, folder); }));
    const QString expected = folder + '/' + expectedName(path, "race");
    for (auto& writer : writers) {
        const Result<QString> movie = writer.get();
        QVERIFY2(movie.ok(), movie.ok() ? "" : qPrintable(movie.error().message()));
        QCOMPARE(*movie, expected);
    }
    // A single entry also shows that no writer left a temporary behind.
    QCOMPARE(entries(folder), QStringList{QFileInfo(expected).fileName()});
    QCOMPARE(probe(expected).duration, "3.000000");
}

MORVANE_TEST_MAIN(TestStillMovie)
#include "test_still_movie.moc"
