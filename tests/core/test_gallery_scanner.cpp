/*
 * Tests the scan that turns a path, either a folder or a file in it, into the photos and videos to
 * show, their canonical folder and the index to start at. The scans run on real files in temporary
 * folders and give either a listing or an error whose kind or words are checked. An order saved
 * through FolderOrder goes before the natural order. Media names whose bytes are not valid text
 * are counted instead of listed, since a path made from their decoded text could lead to another
 * file.
 */
#include "core/folder_order.h"
#include "core/gallery_scanner.h"
#include "core/selection_store.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using fixtures::writeFile;

namespace {

QStringList names(const GalleryListing& listing) {
    QStringList result;
    for (const QString& url : listing.images)
        result.append(paths::lastComponent(url));
    return result;
}

} // namespace

class TestGalleryScanner : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void listingRules();
    void naturalOrderAndOpenedFile();
    void accentedNamesDecodedInNaturalOrder();
    void savedOrderWins();
    void noImages_data();
    void noImages();
    void hiddenFileOpensItsFolder();
    void linkToPhotoOpensTheRealFolder();
    void aMissingPathSaysThereIsNoSuchFile();
    void unreadableFolderIsTheListingError();
    void namesThatAreNotTextAreLeftOut();
    void folderOfUnreadableNamesCountsThem();
    void openingWithoutFaithfulBytesIsRefused();
};

void TestGalleryScanner::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("media");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("audio");
    QTest::newRow("jpeg mixed case") << "Photo.Jpeg" << true << false << false;
    QTest::newRow("raw") << "a.CR3" << true << false << false;
    QTest::newRow("3g2 video") << "clip.3G2" << true << true << false;
    // Audio is recognized, yet it is not media, and so a listing leaves it out.
    QTest::newRow("m4a audio") << "song.M4A" << false << false << true;
    QTest::newRow("no extension") << "README" << false << false << false;
    QTest::newRow("text") << "notes.txt" << false << false << false;
}

void TestGalleryScanner::kinds() {
    QFETCH(QString, name);
    QFETCH(bool, media);
    QFETCH(bool, video);
    QFETCH(bool, audio);
    QCOMPARE(GalleryScanner::isMedia("/x/" + name), media);
    QCOMPARE(GalleryScanner::isVideo("/x/" + name), video);
    QCOMPARE(GalleryScanner::isAudio("/x/" + name), audio);
}

void TestGalleryScanner::listingRules() {
    QTemporaryDir dir;
    const QString f = dir.path();
    writeFile(f + "/a.jpg");
    writeFile(f + "/b.mov");
    writeFile(f + "/.hidden.jpg");
    writeFile(f + "/song.mp3");
    writeFile(f + "/notes.txt");
    // A folder named like a photo is no photo, the photo inside the library folder is not searched
    // for, and a link to a photo is not listed beside it.
    fixtures::makeFolder(f + "/Holiday.jpg");
    fixtures::makeFolder(f + "/Library.photoslibrary");
    writeFile(f + "/Library.photoslibrary/inner.jpg");
    fixtures::symlinkTo(f + "/a.jpg", f + "/link.jpg");

    const Result<GalleryListing> listing = GalleryScanner::scan(f);
    QVERIFY(listing);
    QCOMPARE(names(*listing), QStringList({"a.jpg", "b.mov"}));
    // The folder comes back with links resolved, so it may differ from dir.path(), and the listed
    // paths are built on the resolved form.
    QCOMPARE(listing->folder, QFileInfo(f).canonicalFilePath());
    QCOMPARE(listing->initialIndex, 0);
    QCOMPARE(listing->images.first(), listing->folder + "/a.jpg");
}

void TestGalleryScanner::naturalOrderAndOpenedFile() {
    QTemporaryDir dir;
    // Digits compare as numbers and case is ignored: 0001, 2, 3, 10. Plain text order would put
    // img10 before img2.
    for (const char* name : {"img10.jpg", "Img3.jpg", "img2.jpg", "IMG_0001.JPG"})
        writeFile(dir.path() + "/" + name);
    const Result<GalleryListing> listing = GalleryScanner::scan(dir.path() + "/img10.jpg");
    QVERIFY(listing);
    QCOMPARE(names(*listing), QStringList({"IMG_0001.JPG", "img2.jpg", "Img3.jpg", "img10.jpg"}));
    QCOMPARE(listing->initialIndex, 3);
}

void TestGalleryScanner::accentedNamesDecodedInNaturalOrder() {
    QTemporaryDir dir;
    // The accented e sorts with the plain one, so the numbers decide: 1, 2, 10. Compared by bytes,
    // the accented name would come last.
    for (const char* name : {"ete10.jpg", "\u00e9t\u00e92.jpg", "ete1.jpg"})
        writeFile(dir.path() + "/" + name);
    const Result<GalleryListing> listing = GalleryScanner::scan(dir.path());
    QVERIFY(listing);
    QCOMPARE(names(*listing), QStringList({"ete1.jpg", "\u00e9t\u00e92.jpg", "ete10.jpg"}));
}

void TestGalleryScanner::savedOrderWins() {
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.mov"})
        writeFile(dir.path() + "/" + name);
    // The scan reports its folder in canonical form, so the order is saved under the same
    // spelling.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    FolderOrder::set({"c.jpg", "gone.jpg", "a.jpg"}, folder);
    const Result<GalleryListing> listing = GalleryScanner::scan(folder);
    QVERIFY(listing);
    // gone.jpg has no file and is skipped. b.jpg and d.mov have no saved place and follow in
    // natural order.
    QCOMPARE(names(*listing), QStringList({"c.jpg", "a.jpg", "b.jpg", "d.mov"}));
}

void TestGalleryScanner::noImages_data() {
    QTest::addColumn<QStringList>("files");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("audio, text and hidden") << QStringList({"a.mp3", "b.txt", ".c.jpg"});
}

void TestGalleryScanner::noImages() {
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    for (const QString& name : files)
        writeFile(dir.path() + "/" + name);
    const Result<GalleryListing> listing = GalleryScanner::scan(dir.path());
    QVERIFY(!listing);
    QVERIFY(listing.error().is(GalleryError::noImages));
    QCOMPARE(listing.error().message(),
             QString("There are no photos or videos to open in this folder."));
}

void TestGalleryScanner::hiddenFileOpensItsFolder() {
    QTemporaryDir dir;
    writeFile(dir.path() + "/a.jpg");
    writeFile(dir.path() + "/.secret.jpg");
    const Result<GalleryListing> listing = GalleryScanner::scan(dir.path() + "/.secret.jpg");
    QVERIFY(listing);
    QCOMPARE(names(*listing), QStringList({"a.jpg"}));
    // The opened file is hidden and thus not in the list, so the start falls back to the first
    // photo.
    QCOMPARE(listing->initialIndex, 0);
}

void TestGalleryScanner::linkToPhotoOpensTheRealFolder() {
    QTemporaryDir dir;
    writeFile(dir.path() + "/real/a.jpg");
    writeFile(dir.path() + "/real/b.jpg");
    fixtures::makeFolder(dir.path() + "/other");
    fixtures::symlinkTo(dir.path() + "/real/b.jpg", dir.path() + "/other/link.jpg");
    // The folder "other" holds nothing but the link. The scan follows it to "real", where b.jpg is
    // second, hence index 1.
    const Result<GalleryListing> listing = GalleryScanner::scan(dir.path() + "/other/link.jpg");
    QVERIFY(listing);
    QCOMPARE(listing->folder, QFileInfo(dir.path() + "/real").canonicalFilePath());
    QCOMPARE(listing->initialIndex, 1);
}

// In the words a photo that has gone uses, for a file and for one whose folder has gone too.
void TestGalleryScanner::aMissingPathSaysThereIsNoSuchFile() {
    QTemporaryDir dir;
    writeFile(dir.path() + "/a.jpg");
    // Missing in a folder that exists, missing with its folder, and below a.jpg, which is a file
    // and not a folder: all three give the same kind and the same words, which name only the last
    // component.
    for (const QString missing : {"/clip 20s.mp4", "/gone/clip 20s.mp4", "/a.jpg/clip 20s.mp4"}) {
        const Result<GalleryListing> listing = GalleryScanner::scan(dir.path() + missing);
        QVERIFY(!listing);
        QCOMPARE(listing.error().kind(), Error::Kind::noSuchFile);
        QCOMPARE(listing.error().message(),
                 QString("The file \u201cclip 20s.mp4\u201d couldn\u2019t be opened because there "
                         "is no such file."));
    }
}

void TestGalleryScanner::unreadableFolderIsTheListingError() {
    QTemporaryDir dir;
    const QString locked = dir.path() + "/locked";
    writeFile(locked + "/a.jpg");
    // Others may pass through but not list; root reads everything, so it scans as nobody.
    chmod(QFile::encodeName(dir.path()).constData(), 0711);
    // With mode 0311 a.jpg itself can still be reached, so the refusal comes from listing the
    // folder and not from a missing file.
    chmod(QFile::encodeName(locked).constData(), 0311);
    const int kind = fixtures::asUnprivilegedUser([&] {
        const Result<GalleryListing> listing = GalleryScanner::scan(locked + "/a.jpg");
        // 100 marks a scan that went through, which the comparison below must not take for the
        // expected error kind.
        return listing ? 100 : static_cast<int>(listing.error().kind());
    });
    // Restored before the check, because a failed QCOMPARE returns at once and QTemporaryDir might
    // then be unable to empty the folder.
    chmod(QFile::encodeName(locked).constData(), 0700);
    QCOMPARE(kind, static_cast<int>(Error::Kind::noPermission));
}

// "\xff\xfe.jpg" decodes to the very text of the file really named "\ufffd\ufffd.jpg": only the
// second is listed, and a like and a trash of it act on it alone.
void TestGalleryScanner::namesThatAreNotTextAreLeftOut() {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/photos";
    fixtures::writeFileNamed(folder, "\xff\xfe.jpg", "the name that is not text");
    fixtures::writeFileNamed(folder, "\xef\xbf\xbd\xef\xbf\xbd.jpg", "the real name");
    writeFile(folder + "/a.jpg");
    const Result<GalleryListing> listing = GalleryScanner::scan(folder);
    QVERIFY(listing);
    QCOMPARE(names(*listing), QStringList({"a.jpg", "\ufffd\ufffd.jpg"}));
    QCOMPARE(listing->unreadableNames, 1);

    const QString listed = listing->images.at(1);
    const auto liked = SelectionStore(folder, dir.path() + "/Liked").select(listed);
    QVERIFY(liked);
    // The two files differ in content, so reading the result tells which of them was taken.
    QCOMPARE(fixtures::readFile(liked->destination), QByteArray("the real name"));
    const Result<QString> trashed = Trash::moveToTrash(listed);
    QVERIFY(trashed);
    QCOMPARE(fixtures::readFile(*trashed), QByteArray("the real name"));
    QCOMPARE(fixtures::readFileNamed(folder, "\xff\xfe.jpg"),
             QByteArray("the name that is not text"));
    // The like left the file in its folder, since the trash still found it there; after the trash
    // its path is free.
    QVERIFY(!fileops::occupied(listed));
}

// The count is still told when nothing else is left to list.
void TestGalleryScanner::folderOfUnreadableNamesCountsThem() {
    QTemporaryDir dir;
    fixtures::writeFileNamed(dir.path(), "\xff.jpg", "x");
    fixtures::writeFileNamed(dir.path(), "caf\xe9.mov", "x");
    fixtures::writeFileNamed(dir.path(), "\xff.txt", "not media");
    fixtures::writeFileNamed(dir.path(), ".\xff.jpg", "hidden");
    const Result<GalleryListing> listing = GalleryScanner::scan(dir.path());
    // An empty list with a count is a success and not noImages, so a caller must not expect images
    // to hold an entry.
    QVERIFY(listing);
    QVERIFY(listing->images.isEmpty());
    // The first two names count. The other two would be left out under valid names as well, one
    // for its extension and one as hidden.
    QCOMPARE(listing->unreadableNames, 2);
}

// A path whose text has no bytes of its own (a lone surrogate would be written as U+FFFD) opens
// nothing rather than the file really named with U+FFFD.
void TestGalleryScanner::openingWithoutFaithfulBytesIsRefused() {
    QTemporaryDir dir;
    writeFile(dir.path() + "/\ufffd.jpg");
    // A second photo, so that opening the folder instead of refusing would give a listing and fail
    // the test.
    writeFile(dir.path() + "/b.jpg");
    const Result<GalleryListing> listing =
        GalleryScanner::scan(dir.path() + "/" + QChar(0xd800) + ".jpg");
    QVERIFY(!listing);
    QCOMPARE(listing.error().kind(), Error::Kind::noSuchFile);
}

MORVANE_TEST_MAIN(TestGalleryScanner)
#include "test_gallery_scanner.moc"
