/*
 * Checks the helpers that tidy and split paths, resolve links, and convert between Qt's text and
 * the bytes the system uses for names and file URLs. The conversions share one rule: the result
 * stands for exactly the same name, or there is none. Their tables write a refusal as an empty
 * value. Most tests are table-driven, with a data function whose rows the function of the same
 * name runs one at a time.
 */
#include "platform/file_names.h"
#include "platform/paths.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QUrl>

class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void standardized_data();
    void standardized();
    void components();
    void resolvingSymlinks();
    void namesFromTheSystem_data();
    void namesFromTheSystem();
    void pathsGivenToTheSystem_data();
    void pathsGivenToTheSystem();
    void fileUrls_data();
    void fileUrls();
    void fittingNames_data();
    void fittingNames();
};

// The paths are plain text and are not created first. In the first row ".." takes away the b
// before it, then b and c follow, which gives /a/b/c. A trailing slash goes, except where it is
// the whole path.
void TestPaths::standardized_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dot-dot") << "/a/b/../b/c"
                             << "/a/b/c";
    QTest::newRow("trailing slash") << "/a/b/"
                                    << "/a/b";
    QTest::newRow("dots and doubles") << "/a/./b//c"
                                      << "/a/b/c";
    QTest::newRow("root") << "/"
                          << "/";
}

void TestPaths::standardized() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(paths::standardized(input), expected);
}

void TestPaths::components() {
    QCOMPARE(paths::lastComponent("/a/b/c.jpg"), QString("c.jpg"));
    QCOMPARE(paths::parent("/a/b/c.jpg"), QString("/a/b"));
    // The root is the edge case both ways: it is the parent of a top-level name, and appending to
    // it must not double the slash.
    QCOMPARE(paths::parent("/a"), QString("/"));
    QCOMPARE(paths::appending("/a/b", "c.jpg"), QString("/a/b/c.jpg"));
    QCOMPARE(paths::appending("/", "c.jpg"), QString("/c.jpg"));
    QCOMPARE(paths::extensionLower("/a/Photo.JPEG"), QString("jpeg"));
    // A leading dot marks a hidden name and does not start an extension.
    QCOMPARE(paths::extensionLower("/a/.hidden"), QString());
    QCOMPARE(paths::extensionLower("/a/noext"), QString());
    using Split = std::pair<QString, QString>;
    QCOMPARE(paths::splitExtension("IMG_1.JPG"), Split("IMG_1", "JPG"));
    QCOMPARE(paths::splitExtension("a.tar.gz"), Split("a.tar", "gz"));
    QCOMPARE(paths::splitExtension("notes"), Split("notes", ""));
    QCOMPARE(paths::splitExtension(".profile"), Split(".profile", ""));
    // With nothing after the last dot there is no extension, and the dot stays with the stem.
    QCOMPARE(paths::splitExtension("ends."), Split("ends.", ""));
}

void TestPaths::resolvingSymlinks() {
    QTemporaryDir dir;
    const QString real = dir.path() + "/real";
    fixtures::writeFile(real + "/photo.jpg");
    fixtures::symlinkTo(real, dir.path() + "/link");
    // The temporary directory may itself lie behind a link, so the expected paths start from its
    // canonical form.
    const QString canonicalReal = QFileInfo(real).canonicalFilePath();
    QCOMPARE(paths::resolvingSymlinks(dir.path() + "/link/photo.jpg"),
             canonicalReal + "/photo.jpg");
    // Components that do not exist are kept after the resolved part.
    QCOMPARE(paths::resolvingSymlinks(dir.path() + "/link/missing/x.jpg"),
             canonicalReal + "/missing/x.jpg");
}

// Bytes whose text would stand for another name have no text at all.
void TestPaths::namesFromTheSystem_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty: refused
    QTest::newRow("ASCII") << QByteArray("IMG_1.jpg") << "IMG_1.jpg";
    QTest::newRow("UTF-8") << QByteArray("G\xc3\xb6l.jpg") << "G\u00f6l.jpg";
    // This name is valid and must pass, so a replacement character in the decoded text is no proof
    // of a failed decoding.
    QTest::newRow("real replacement characters")
        << QByteArray("\xef\xbf\xbd\xef\xbf\xbd.jpg") << "\ufffd\ufffd.jpg";
    QTest::newRow("Latin-1 bytes") << QByteArray("\xff\xfe.jpg") << "";
    // These bytes would encode U+D800, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80.jpg") << "";
    // A slash spelled in two bytes: UTF-8 demands the shortest form, and a lenient decoder would
    // turn this one name into two path components.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf.jpg") << "";
    QTest::newRow("cut short") << QByteArray("a\xc3") << "";
    // The length is given because the constructor would otherwise stop at the NUL: five bytes
    // before it, the NUL, and one after make 7.
    QTest::newRow("NUL inside") << QByteArray("a.jpg\0b", 7) << "";
}

void TestPaths::namesFromTheSystem() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::optional<QString> decoded = paths::fromNative(bytes);
    QCOMPARE(decoded.value_or(QString()), text);
    // The line above cannot tell a refusal from a name decoded to empty text; this one can.
    QCOMPARE(decoded.has_value(), !text.isEmpty());
}

void TestPaths::pathsGivenToTheSystem_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes"); // empty: refused
    QTest::newRow("plain") << "/a/b.jpg" << QByteArray("/a/b.jpg");
    QTest::newRow("replacement character") << "/a/\ufffd.jpg" << QByteArray("/a/\xef\xbf\xbd.jpg");
    QTest::newRow("lone high surrogate") << QString("/a/") + QChar(0xd800) + ".jpg" << QByteArray();
    QTest::newRow("lone low surrogate") << QString("/a/") + QChar(0xdc00) << QByteArray();
    QTest::newRow("NUL inside") << QString("/a/b.jpg") + QChar(0) + "c" << QByteArray();
}

void TestPaths::pathsGivenToTheSystem() {
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QCOMPARE(paths::native(path), bytes);
    // isFaithful must say yes exactly where native gives bytes.
    QCOMPARE(paths::isFaithful(path), !bytes.isEmpty());
}

// Dropped and forwarded locations are read from their escaped bytes, not from Qt's decoded text.
void TestPaths::fileUrls_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QString>("path"); // empty: refused
    QTest::newRow("escapes") << QByteArray("file:///tmp/%C3%A9%25%20x.jpg") << "/tmp/\u00e9% x.jpg";
    QTest::newRow("real replacement character")
        << QByteArray("file:///tmp/%EF%BF%BD.jpg") << "/tmp/\ufffd.jpg";
    // In a file URL localhost means the same as no host, while another host's path says nothing
    // about a local file.
    QTest::newRow("localhost") << QByteArray("file://localhost/tmp/a.jpg") << "/tmp/a.jpg";
    QTest::newRow("bytes that are not text") << QByteArray("file:///tmp/%FF%FE.jpg") << "";
    QTest::newRow("escaped NUL") << QByteArray("file:///tmp/a.jpg%00b") << "";
    QTest::newRow("another host") << QByteArray("file://server/tmp/a.jpg") << "";
    QTest::newRow("not a file") << QByteArray("https://example.org/a.jpg") << "";
}

void TestPaths::fileUrls() {
    QFETCH(QByteArray, url);
    QFETCH(QString, path);
    QCOMPARE(paths::fromFileUrl(QUrl::fromEncoded(url)).value_or(QString()), path);
}

MORVANE_TEST_MAIN(TestPaths)
void TestPaths::fittingNames_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("kept");
    // 300 characters of each width before a tail of 10 bytes: 245 bytes of room.
    QTest::newRow("one byte") << "a" << 245;
    // 245 / 2 leaves one byte over, which stays unused because half a character is not kept.
    // Likewise 81 * 3 = 243 and 61 * 4 = 244.
    QTest::newRow("two bytes") << "\u00e9" << 122;
    QTest::newRow("three bytes") << "\u20ac" << 81;
    QTest::newRow("four bytes, two UTF-16 units") << "\U0001F600" << 61;
}

// The stem loses whole characters from its end, never part of one; the tail stays whole.
void TestPaths::fittingNames() {
    QFETCH(QString, character);
    QFETCH(int, kept);
    // Nine characters but 10 bytes, as the last takes two: room counted in characters would come
    // out one byte too large.
    const QString tail = " (2).mp4\u00e9";
    QCOMPARE(tail.toUtf8().size(), 10);
    QCOMPARE(paths::fittingName(character.repeated(300), tail), character.repeated(kept) + tail);
    // A name that already fits comes back unchanged.
    QCOMPARE(paths::fittingName(character, tail), character + tail);
}

#include "test_paths.moc"
